// Forms: the window's title, the client area's colour, font and designed
// size, the enabled state and the focus of the active control.

#include <memory>

#include <QWidget>

#include "platform/qt/ControlKind.h"
#include "platform/qt/GridTableModel.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtText.h"
#include "platform/qt/RenderContext.h"
#include "platform/qt/WidgetKinds.h"
#include "platform/ui/Form.h"

namespace corvane::qt::kinds {
namespace {

class FormKind : public ControlKind {
public:
    void apply(ui::Component& component, RenderContext& context) const override {
        auto& form = static_cast<ui::Form&>(component);
        QWidget* window = context.windowOf(form);
        if (!window) return;
        window->setWindowTitle(toQt(form.caption()));
        if (QWidget* client = context.widgetOf(form)) applyClient(form, *window, *client);
        window->setEnabled(form.enabled());
        if (ui::Control* active = form.activeControl())
            if (QWidget* w = context.widgetOf(*active); w && !w->hasFocus()) w->setFocus(Qt::OtherFocusReason);
    }
    void changed(ui::Component& component, RenderContext& context) const override {
        context.formChanged(static_cast<ui::Form&>(component));
        context.apply(component);
    }

private:
    static void applyClient(ui::Form& form, QWidget& window, QWidget& client) {
        QPalette palette = client.palette();
        palette.setColor(QPalette::Window, toQColor(form.color()));
        client.setPalette(palette);
        client.setFont(fontOf(form.font()));
        const QSize wanted(form.width(), form.height());
        if (client.size() != wanted) {
            // The designed size is the least the window gives the form.
            client.setMinimumSize(wanted);
            client.resize(wanted);
            window.adjustSize();
        }
    }
};

const WidgetKinds::Registration forms("TForm", std::make_unique<FormKind>());

}  // namespace
}  // namespace corvane::qt::kinds
