/*
 * Shows a model control on its Qt widget. apply copies the properties every control has, then
 * calls the virtual applyControl for the kind's own properties. structureChanged builds widgets
 * for new children before applying again. takeInput and forwardClicks carry a person's actions on
 * the widget back into the model, and subclasses adjust placement and background role through the
 * protected virtuals.
 */
#include "platform/qt/ControlKind.h"

#include <memory>

#include <QAbstractButton>
#include <QWidget>

#include "platform/qt/GridTableModel.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtText.h"
#include "platform/qt/RenderContext.h"
#include "platform/qt/WidgetKinds.h"
#include "platform/ui/Control.h"

namespace corvane::qt {

void takeInput(RenderContext& context, ui::Control& control, const std::function<void()>& handler) {
    // The handler may destroy the control; the reference lets the re-apply step notice that and
    // skip it.
    ui::ComponentRef<ui::Control> ref(&control);
    if (!context.syncing()) context.guarded(handler);
    if (ui::Control* still = ref.get()) context.apply(*still);
}

void ControlKind::apply(ui::Component& component, RenderContext& context) const {
    auto& control = static_cast<ui::Control&>(component);
    QWidget* widget = context.widgetOf(control);
    // A control without a widget is left alone.
    if (!widget) return;
    applyCommon(control, *widget);
    applyControl(control, *widget, context);
}

void ControlKind::structureChanged(ui::Component& component, RenderContext& context) const {
    auto& control = static_cast<ui::Control&>(component);
    QWidget* widget = context.widgetOf(control);
    if (!widget) return;
    buildChildren(control, widget, context);
    context.apply(control);
}

void ControlKind::applyControl(ui::Control&, QWidget&, RenderContext&) const {}

void ControlKind::forwardClicks(QAbstractButton& button, ui::Control& control, RenderContext& context, bool showModel) {
    ui::Control* model = &control;
    // The lambda holds the context by reference and the control by pointer, so both must outlive
    // the button's connection.
    QObject::connect(&button, &QAbstractButton::clicked, context.receiver(), [&context, model, showModel] {
        if (showModel) return takeInput(context, *model, [model] { model->click(); });
        // Without showModel the click only reaches the model, and not while the renderer is
        // syncing.
        if (!context.syncing()) context.guarded([model] { model->click(); });
    });
}

void ControlKind::applyCommon(ui::Control& c, QWidget& w) const {
    // Widgets placed by their parent keep the parent's geometry and visibility; only enabled
    // state, hint and font are copied to them.
    if (!placedByParent()) {
        const ui::Rect& r = c.bounds();
        w.setGeometry(r.left, r.top, r.width, r.height);
        w.setVisible(c.visible());
    }
    w.setEnabled(c.enabled());
    w.setToolTip(toQt(c.hint()));
    w.setFont(fontOf(c.font()));
    if (!fillsBackground()) return;
    QPalette palette = w.palette();
    palette.setColor(backgroundRole(), toQColor(c.color()));
    // Text and WindowText both take the font colour, so the colour shows on editable and plain
    // widgets alike.
    palette.setColor(QPalette::Text, toQColor(c.font().color()));
    palette.setColor(QPalette::WindowText, toQColor(c.font().color()));
    w.setPalette(palette);
}

namespace {

// Registered under TControl at static initialisation, so controls without a kind of their own get
// this one.
const WidgetKinds::Registration controls("TControl", std::make_unique<ControlKind>());

}  // namespace

}  // namespace corvane::qt
