#pragma once

// The kind of controls: what every control shows (place, visibility,
// enabled state, hint, font and colours) and the kind's own properties
// after it. Registered for TControl, it shows controls without a kind of
// their own as plain widgets.

#include <functional>

#include <QPalette>

#include "platform/qt/WidgetKind.h"

class QAbstractButton;

namespace corvane::qt {

// A person's input to a control's widget: the handler runs guarded (not
// while the renderer copies the model in), then the widget shows what the
// model made of it, unless the control went meanwhile.
void takeInput(RenderContext& context, ui::Control& control, const std::function<void()>& handler);

class ControlKind : public WidgetKind {
public:
    void apply(ui::Component& component, RenderContext& context) const override;
    // Widgets for new children, then the properties again.
    void structureChanged(ui::Component& component, RenderContext& context) const override;

protected:
    // The kind's own properties, after the common ones.
    virtual void applyControl(ui::Control& control, QWidget& widget, RenderContext& context) const;
    // True for widgets their parent places (the pages of a page control).
    virtual bool placedByParent() const { return false; }
    // The palette role the control's colour paints.
    virtual QPalette::ColorRole backgroundRole() const { return QPalette::Window; }
    // A person's click on the button runs the control's click; with
    // showModel the button then shows what the model made of it.
    static void forwardClicks(QAbstractButton& button, ui::Control& control, RenderContext& context,
                              bool showModel = false);

private:
    void applyCommon(ui::Control& control, QWidget& widget) const;
};

}  // namespace corvane::qt
