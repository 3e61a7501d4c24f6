#pragma once

// Mirrors forms of the component model into Qt 6 Widgets and feeds what a
// person does back into the model: keys go through the form's routing,
// clicks and typing through the controls' own operations, focus changes
// through the form (a refused exit puts the focus back). The model stays
// the truth; widgets follow its changes through the observer interface.
//
// Each component is shown by the widget kind registered for its class
// name or its nearest ancestor's (WidgetKinds) and reached through the
// model's own members, so forms made inside the program module render the
// same as forms made in the host.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/qt/RenderContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

class QAction;
class QEventLoop;
class QMenu;
class QMenuBar;
class QWidget;

namespace corvane::ui {
class MenuItem;
class Menu;
}  // namespace corvane::ui

namespace corvane::qt {

class WidgetKind;

class QtRenderer : public QObject, public ui::FormPresenter, public ui::ComponentObserver, private RenderContext {
    Q_OBJECT
public:
    // Becomes the application's presenter (and leaves it on destruction,
    // when the application is still there).
    explicit QtRenderer(ui::Application& application);
    ~QtRenderer() override;

    void formShown(ui::Form& form) override;
    void formHidden(ui::Form& form) override;
    void componentChanged(ui::Component& component) override;
    void structureChanged(ui::Component& component) override;
    void componentDestroyed(ui::Component& component) override;

    // The top-level window of a form (built on first show); null if none.
    QWidget* windowOf(const ui::Form& form) const override;
    // The widget mirroring a control, or the action mirroring a menu item.
    QWidget* widgetOf(const ui::Component& component) const override;
    QAction* actionOf(const ui::Component& item) const override;
    // The Qt menu of a popup menu or of a menu item with sub-items.
    QMenu* menuOf(const ui::Component& menu) const override;
    // Saves the form's window as a PNG file; false when it cannot.
    bool saveScreenshot(const ui::Form& form, const QString& path);
    // Runs a shown form modally until its modal run may end.
    int runModal(ui::Form& form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct FormView {
        ui::ComponentRef<ui::Form> form;
        QPointer<QWidget> window;
        QPointer<QWidget> client;
        QPointer<QMenuBar> menuBar;
        const ui::Component* builtMenu = nullptr;  // the main menu the menu bar shows
        QEventLoop* modalLoop = nullptr;
    };

    // RenderContext: what the widget kinds use.
    bool syncing() const override { return syncing_ > 0; }
    QObject* receiver() override { return this; }
    void guarded(const std::function<void()>& handler) override;
    void apply(ui::Component& component) override;
    void observe(ui::Component& component) override;
    QWidget* createWidget(ui::Control& control, QWidget* parent) override;
    void bindWidget(ui::Control& control, QWidget* widget) override;
    void bindAction(const ui::Component& component, QAction* action) override;
    void buildChildren(ui::Control& control, QWidget* container) override;
    void buildChildWidgets(ui::Control& control, QWidget* container) override;
    void fillMenu(QMenu& menu, ui::MenuItem& parent) override;
    QMenu* popupMenuFor(ui::Component* popup, QWidget* parent) override;
    void rebuildMenuBars() override;
    void formChanged(ui::Form& form) override;
    void beginSync() override { ++syncing_; }
    void endSync() override { --syncing_; }

    // The kind of the component's class (one that shows nothing when none is registered).
    static const WidgetKind& kindOf(const ui::Component& component);
    FormView* viewOf(const ui::Form& form);
    FormView* viewOfWindow(const QWidget* window);
    void build(ui::Form& form);
    void observeTree(ui::Component& root);
    void rebuildMenuBar(FormView& view);
    void scheduleModalCheck(ui::Form& form);
    void onFocusChanged(QWidget* old, QWidget* now);
    ui::Control* controlOf(const QWidget* widget) const;

    ui::ComponentRef<ui::Application> app_;  // may go before the renderer
    std::vector<std::unique_ptr<FormView>> forms_;
    std::unordered_map<const ui::Component*, QPointer<QWidget>> widgets_;
    std::unordered_map<const QWidget*, ui::Control*> controls_;
    std::unordered_map<const ui::Component*, QPointer<QAction>> actions_;
    std::unordered_map<const ui::Component*, QPointer<QMenu>> menus_;
    std::vector<ui::ComponentRef<ui::Component>> observed_;
    int syncing_ = 0;  // model-to-widget updates in progress: widget signals are not user input
};

}  // namespace corvane::qt
