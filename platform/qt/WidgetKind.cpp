/*
 * Default behaviour for a widget kind: a plain QWidget, children built by the render context,
 * nothing copied on apply, and a reported property change sent back through the context's apply.
 */
#include "platform/qt/WidgetKind.h"

#include <QWidget>

#include "platform/qt/RenderContext.h"

namespace corvane::qt {

QWidget* WidgetKind::create(ui::Control&, QWidget* parent, RenderContext&) const { return new QWidget(parent); }

void WidgetKind::buildChildren(ui::Control& control, QWidget* container, RenderContext& context) const {
    context.buildChildWidgets(control, container);
}

void WidgetKind::apply(ui::Component&, RenderContext&) const {}

void WidgetKind::changed(ui::Component& component, RenderContext& context) const { context.apply(component); }

void WidgetKind::structureChanged(ui::Component&, RenderContext&) const {}

}  // namespace corvane::qt
