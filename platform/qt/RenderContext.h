#pragma once

// What a widget kind may ask of the renderer while it builds and updates
// widgets: the widgets, actions and menus made so far, the model's
// observation, and guarded handling of user input. Syncing marks the
// renderer's own copying of the model into the widgets: widget signals
// raised meanwhile are not user input.

#include <functional>

#include "platform/ui/ComponentModel.h"

class QAction;
class QMenu;
class QObject;
class QWidget;

namespace corvane::ui {
class Control;
class Form;
class MenuItem;
}  // namespace corvane::ui

namespace corvane::qt {

class RenderContext {
public:
    class Syncing {
    public:
        explicit Syncing(RenderContext& context) : context_(context) { context_.beginSync(); }
        ~Syncing() { context_.endSync(); }
        Syncing(const Syncing&) = delete;
        Syncing& operator=(const Syncing&) = delete;

    private:
        RenderContext& context_;
    };

    // True while the model is copied into the widgets.
    virtual bool syncing() const = 0;
    // The object the kinds' signal connections live with.
    virtual QObject* receiver() = 0;
    // Runs a handler of user input: the silent abort ends it quietly, other
    // errors are shown; posted messages are drained afterwards.
    virtual void guarded(const std::function<void()>& handler) = 0;
    // Copies the component's properties into its widgets (syncing meanwhile).
    virtual void apply(ui::Component& component) = 0;
    // Follows the component's changes from now on.
    virtual void observe(ui::Component& component) = 0;

    virtual QWidget* widgetOf(const ui::Component& component) const = 0;
    virtual QAction* actionOf(const ui::Component& item) const = 0;
    virtual QMenu* menuOf(const ui::Component& menu) const = 0;
    virtual QWidget* windowOf(const ui::Form& form) const = 0;

    // A control's widget made by its kind, registered and observed.
    virtual QWidget* createWidget(ui::Control& control, QWidget* parent) = 0;
    // Records a widget or an action a kind made itself for a component.
    virtual void bindWidget(ui::Control& control, QWidget* widget) = 0;
    virtual void bindAction(const ui::Component& component, QAction* action) = 0;
    // Widgets for the control's children, as the control's kind builds them.
    virtual void buildChildren(ui::Control& control, QWidget* container) = 0;
    // Widgets for the children that have none yet, in container (what most
    // kinds build).
    virtual void buildChildWidgets(ui::Control& control, QWidget* container) = 0;

    // Fills a Qt menu with the items under parent.
    virtual void fillMenu(QMenu& menu, ui::MenuItem& parent) = 0;
    // The Qt menu of a popup menu (null for anything else), filled anew.
    virtual QMenu* popupMenuFor(ui::Component* popup, QWidget* parent) = 0;
    // Rebuilds the menu bar of every form that has a main menu.
    virtual void rebuildMenuBars() = 0;
    // The form's window follows a change of the form: its menu bar when the
    // main menu changed, the end of its modal run when it may end.
    virtual void formChanged(ui::Form& form) = 0;

protected:
    ~RenderContext() = default;
    virtual void beginSync() = 0;
    virtual void endSync() = 0;
};

}  // namespace corvane::qt
