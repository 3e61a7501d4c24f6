#pragma once

// How the renderer shows one family of the model's classes: the widget a
// control gets, how the model's properties reach it and user input comes
// back, and what a change of the model's structure rebuilds. Kinds hold no
// state; the renderer keeps the widgets. The defaults suit components
// that have nothing to show.

#include "platform/ui/ComponentModel.h"

class QWidget;

namespace corvane::ui {
class Control;
}  // namespace corvane::ui

namespace corvane::qt {

class RenderContext;

class WidgetKind {
public:
    virtual ~WidgetKind() = default;

    // A new widget for the control inside parent (a plain one by default).
    virtual QWidget* create(ui::Control& control, QWidget* parent, RenderContext& context) const;
    // False for widgets drawn on their parent's background.
    virtual bool fillsBackground() const { return true; }
    // Widgets for the control's children, inside container.
    virtual void buildChildren(ui::Control& control, QWidget* container, RenderContext& context) const;
    // Copies the component's properties into its widgets; the renderer
    // syncs meanwhile.
    virtual void apply(ui::Component& component, RenderContext& context) const;
    // The component reported a change of its properties.
    virtual void changed(ui::Component& component, RenderContext& context) const;
    // Children were added to or removed from the component.
    virtual void structureChanged(ui::Component& component, RenderContext& context) const;
};

}  // namespace corvane::qt
