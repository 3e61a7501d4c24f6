// Combo boxes: the items and the text as the model has them; a picked item
// goes to the model.

#include <memory>

#include <QComboBox>

#include "platform/qt/ControlKind.h"
#include "platform/qt/QtText.h"
#include "platform/qt/RenderContext.h"
#include "platform/qt/WidgetKinds.h"
#include "platform/ui/StdCtrls.h"

namespace corvane::qt::kinds {
namespace {

class ComboBoxKind : public ControlKind {
public:
    QWidget* create(ui::Control& control, QWidget* parent, RenderContext& context) const override {
        auto* combo = new QComboBox(parent);
        auto* model = &static_cast<ui::ComboBox&>(control);
        QObject::connect(
            combo, QOverload<int>::of(&QComboBox::activated), context.receiver(),
            [&context, model](int index) { takeInput(context, *model, [model, index] { model->pick(index); }); });
        return combo;
    }

protected:
    // The edit-field colour role, not the window's.
    QPalette::ColorRole backgroundRole() const override { return QPalette::Base; }
    void applyControl(ui::Control& control, QWidget& widget, RenderContext&) const override {
        auto& combo = static_cast<QComboBox&>(widget);
        auto& model = static_cast<ui::ComboBox&>(control);
        QStringList items;
        for (const auto& item : model.items()) items << toQt(item);
        QStringList shown;
        for (int i = 0; i < combo.count(); ++i) shown << combo.itemText(i);
        // Clearing is skipped when the texts already match, since it would reset the current index
        // and edit text while the list is open.
        if (shown != items) {
            combo.clear();
            combo.addItems(items);
        }
        // Only csDropDownList makes the combo non-editable; every other style lets a person type.
        combo.setEditable(model.style() != ui::ComboStyle::csDropDownList);
        combo.setCurrentIndex(model.itemIndex());
        // Set after the index, because setCurrentIndex replaces the edit text with the item's
        // text.
        if (combo.isEditable()) combo.setEditText(toQt(model.text()));
    }
};

const WidgetKinds::Registration combos("TComboBox", std::make_unique<ComboBoxKind>());

}  // namespace
}  // namespace corvane::qt::kinds
