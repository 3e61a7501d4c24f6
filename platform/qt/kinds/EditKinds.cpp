// Edits: a line edit that hands what a person types to the model, which may
// refuse it (the widget then shows the model's text again).

#include <memory>

#include <QLineEdit>

#include "platform/qt/ControlKind.h"
#include "platform/qt/GridTableModel.h"
#include "platform/qt/QtText.h"
#include "platform/qt/RenderContext.h"
#include "platform/qt/WidgetKinds.h"
#include "platform/ui/StdCtrls.h"

namespace corvane::qt::kinds {
namespace {

class EditKind : public ControlKind {
public:
    QWidget* create(ui::Control& control, QWidget* parent, RenderContext& context) const override {
        auto* edit = new QLineEdit(parent);
        auto* model = &static_cast<ui::Edit&>(control);
        // textEdited fires only for typing, not for setText, so applyControl's own writes never
        // come back here as input.
        QObject::connect(edit, &QLineEdit::textEdited, context.receiver(),
                         [&context, model, edit](const QString& text) {
                             if (context.syncing()) return;
                             bool taken = false;
                             // The model's answer is taken from inside guarded through the
                             // captured flag.
                             context.guarded([&] { taken = model->typeText(fromQt(text)); });
                             // A refused edit puts the model's text back inside a Syncing scope,
                             // so the restore counts as the renderer's own write and not as input.
                             if (!taken) {
                                 RenderContext::Syncing s(context);
                                 edit->setText(toQt(model->text()));
                             }
                         });
        return edit;
    }

protected:
    QPalette::ColorRole backgroundRole() const override { return QPalette::Base; }
    void applyControl(ui::Control& control, QWidget& widget, RenderContext&) const override {
        auto& edit = static_cast<QLineEdit&>(widget);
        // setText moves the cursor to the end, so it runs only when the text really differs,
        // leaving a person's cursor in place while typing.
        if (edit.text() != toQt(control.text())) edit.setText(toQt(control.text()));
        edit.setReadOnly(readOnly(control));
        edit.setAlignment(alignmentOf(static_cast<ui::Edit&>(control).alignment()));
    }
    // Virtual so the data-aware edit can widen the rule.
    virtual bool readOnly(ui::Control& control) const { return control.readOnly(); }
};

// Read-only also when its field or data set is.
class DBEditKind : public EditKind {
protected:
    // The cast holds because this kind is registered only for TDBEdit.
    bool readOnly(ui::Control& control) const override { return static_cast<ui::DBEdit&>(control).isReadOnly(); }
};

const WidgetKinds::Registration edits("TEdit", std::make_unique<EditKind>());
const WidgetKinds::Registration dataEdits("TDBEdit", std::make_unique<DBEditKind>());

}  // namespace
}  // namespace corvane::qt::kinds
