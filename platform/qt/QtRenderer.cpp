/*
 * Mirrors model forms into Qt widgets and keeps lookup maps in both directions: components to
 * widgets, actions and menus, and widgets back to controls. A form's window is built lazily on
 * first show or modal run, and each component's properties are copied in through its widget kind
 * while a syncing guard is held. User input arrives through an application-wide event filter and
 * the focusChanged signal and is handed to the model inside guarded, so model errors become
 * message dialogs. When a component is destroyed, its map entries, signal connections, observed
 * references and widgets are dropped at once, and the widgets are deleted later with deleteLater.
 */
#include "platform/qt/QtRenderer.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include "platform/qt/QtConvert.h"
#include "platform/qt/QtText.h"
#include "platform/qt/WidgetKind.h"
#include "platform/qt/WidgetKinds.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Menu.h"

namespace corvane::qt {

namespace {

// Returns 0 for keys with no virtual code, and eventFilter then skips dispatchKeyDown. F keys are
// offset from VK_F1, so Key_F3 gives VK_F1 + 2. Letters and digits pass through unchanged because
// Qt's codes for them equal their ASCII upper-case values.
int virtualKeyOf(const QKeyEvent& e) {
    const int k = e.key();
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return ui::VK_F1 + (k - Qt::Key_F1);
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return k;
    switch (k) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return ui::VK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return ui::VK_RETURN;
        case Qt::Key_Escape:
            return ui::VK_ESCAPE;
        case Qt::Key_Space:
            return ui::VK_SPACE;
        case Qt::Key_Backspace:
            return ui::VK_BACK;
        case Qt::Key_PageUp:
            return ui::VK_PRIOR;
        case Qt::Key_PageDown:
            return ui::VK_NEXT;
        case Qt::Key_Home:
            return ui::VK_HOME;
        case Qt::Key_End:
            return ui::VK_END;
        case Qt::Key_Left:
            return ui::VK_LEFT;
        case Qt::Key_Right:
            return ui::VK_RIGHT;
        case Qt::Key_Up:
            return ui::VK_UP;
        case Qt::Key_Down:
            return ui::VK_DOWN;
        case Qt::Key_Insert:
            return ui::VK_INSERT;
        case Qt::Key_Delete:
            return ui::VK_DELETE;
        default:
            return 0;
    }
}

// Qt reports Shift+Tab as Key_Backtab, which virtualKeyOf turns into plain VK_TAB, so the Shift
// flag is added here to let the model still see Shift+Tab.
unsigned shiftOf(const QKeyEvent& e) {
    unsigned shift = 0;
    if (e.modifiers() & Qt::ShiftModifier || e.key() == Qt::Key_Backtab) shift |= ui::ssShift;
    if (e.modifiers() & Qt::ControlModifier) shift |= ui::ssCtrl;
    if (e.modifiers() & Qt::AltModifier) shift |= ui::ssAlt;
    return shift;
}

}  // namespace

// The filter is installed on the whole application, so events of every widget a kind creates reach
// eventFilter without being registered one by one.
QtRenderer::QtRenderer(ui::Application& application) : app_(&application) {
    application.setPresenter(this);
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &QtRenderer::onFocusChanged);
}

// The filter is removed first so no events are routed during teardown, and the presenter and
// observers are released only where they still point at this renderer.
QtRenderer::~QtRenderer() {
    qApp->removeEventFilter(this);
    if (ui::Application* app = app_.get(); app && app->presenter() == this) app->setPresenter(nullptr);
    for (auto& ref : observed_)
        if (ui::Component* c = ref.get(); c && c->observer() == this) c->setObserver(nullptr);
    // Deleting a window also deletes its client, its menu bar and every child widget.
    for (auto& view : forms_) delete view->window.data();
    // Popup menus made without a parent belong to no widget and must be deleted here. The map can
    // hold the same QMenu twice (under the popup and under its items), so it is collected once to
    // avoid a double delete.
    std::vector<QMenu*> parentless;
    for (const auto& [component, menu] : menus_)
        if (menu && !menu->parent() && std::find(parentless.begin(), parentless.end(), menu.data()) == parentless.end())
            parentless.push_back(menu.data());
    qDeleteAll(parentless);
}

// ------------------------------------------------------------------ lookups

QWidget* QtRenderer::windowOf(const ui::Form& form) const {
    // Returns null once the window has been deleted, because the view holds it through a QPointer.
    for (const auto& view : forms_)
        if (view->form.get() == &form) return view->window;
    return nullptr;
}

QWidget* QtRenderer::widgetOf(const ui::Component& component) const {
    auto it = widgets_.find(&component);
    return it == widgets_.end() ? nullptr : it->second.data();
}

QAction* QtRenderer::actionOf(const ui::Component& item) const {
    auto it = actions_.find(&item);
    return it == actions_.end() ? nullptr : it->second.data();
}

QMenu* QtRenderer::menuOf(const ui::Component& menu) const {
    auto it = menus_.find(&menu);
    return it == menus_.end() ? nullptr : it->second.data();
}

QtRenderer::FormView* QtRenderer::viewOf(const ui::Form& form) {
    for (auto& view : forms_)
        if (view->form.get() == &form) return view.get();
    return nullptr;
}

QtRenderer::FormView* QtRenderer::viewOfWindow(const QWidget* window) {
    for (auto& view : forms_)
        if (view->window == window) return view.get();
    return nullptr;
}

// Walks up from a widget to the nearest bound one, so an inner part of a kind's widget resolves to
// its control. The walk stops at the window so it never crosses into another window. The form's
// client is bound and ends the walk for its own widgets.
ui::Control* QtRenderer::controlOf(const QWidget* widget) const {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        auto it = controls_.find(w);
        if (it != controls_.end()) return it->second;
        if (w->isWindow()) break;
    }
    return nullptr;
}

// ------------------------------------------------------------------ building

void QtRenderer::observe(ui::Component& component) {
    // The early return keeps observed_ free of duplicate references.
    if (component.observer() == this) return;
    component.setObserver(this);
    observed_.emplace_back(&component);
}

// Recurses over owned components rather than controls, so non-visual components such as menus are
// observed as well.
void QtRenderer::observeTree(ui::Component& root) {
    observe(root);
    for (int i = 0; i < root.componentCount(); ++i) observeTree(*root.component(i));
}

// Order matters here. The view is pushed into forms_ before children are built so that viewOf
// works while kinds build. The form is bound to the client so controlOf stops there. The menu bar
// and a final apply come last.
void QtRenderer::build(ui::Form& form) {
    auto view = std::make_unique<FormView>();
    view->form = &form;
    QWidget* client = new QWidget;
    client->setAutoFillBackground(true);
    QMenuBar* menuBar = new QMenuBar;
    // QDialog has no menu bar slot, so modal forms get their bar through the layout.
    if (form.isModal()) {
        auto* dialog = new QDialog;
        auto* layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->setMenuBar(menuBar);
        layout->addWidget(client);
        view->window = dialog;
    } else {
        auto* window = new QMainWindow;
        window->setMenuBar(menuBar);
        window->setCentralWidget(client);
        view->window = window;
    }
    view->client = client;
    view->menuBar = menuBar;
    view->window->installEventFilter(this);
    client->installEventFilter(this);
    bindWidget(form, client);
    // The reference is taken before the move, because the move empties the unique_ptr while the
    // FormView keeps its address.
    FormView& v = *view;
    forms_.push_back(std::move(view));
    observeTree(form);
    buildChildren(form, client);
    rebuildMenuBar(v);
    apply(form);
}

void QtRenderer::buildChildren(ui::Control& control, QWidget* container) {
    kindOf(control).buildChildren(control, container, *this);
}

// Children that already have a widget are skipped, so calling this again after a structure change
// only adds the new ones. Each new child is created, its own children are built, and then its
// properties are applied.
void QtRenderer::buildChildWidgets(ui::Control& control, QWidget* container) {
    for (ui::Control* child : control.controls()) {
        if (widgetOf(*child)) continue;
        QWidget* w = createWidget(*child, container);
        buildChildren(*child, w);
        apply(*child);
    }
}

QWidget* QtRenderer::createWidget(ui::Control& control, QWidget* parent) {
    const WidgetKind& kind = kindOf(control);
    QWidget* w = kind.create(control, parent, *this);
    w->setAutoFillBackground(kind.fillsBackground());
    bindWidget(control, w);
    observe(control);
    return w;
}

void QtRenderer::bindWidget(ui::Control& control, QWidget* widget) {
    widgets_[&control] = widget;
    controls_[widget] = &control;
}

void QtRenderer::bindAction(const ui::Component& component, QAction* action) { actions_[&component] = action; }

// Returns null for anything that is not a TPopupMenu. The QMenu is made once and stored under both
// the popup and its items root, so a structure change of the items finds it. It is refilled on
// every call and again on each aboutToShow after OnPopup runs, so items changed by that handler
// show up.
QMenu* QtRenderer::popupMenuFor(ui::Component* popup, QWidget* parent) {
    if (!popup || !popup->isA("TPopupMenu")) return nullptr;
    auto* menu = static_cast<ui::PopupMenu*>(popup);
    observe(*menu);
    QMenu* qmenu = menuOf(*menu);
    if (!qmenu) {
        qmenu = new QMenu(parent);
        menus_[menu] = qmenu;
        menus_[&menu->items()] = qmenu;  // items added at run time refill it
        observe(menu->items());
        ui::ComponentRef<ui::PopupMenu> ref(menu);
        // The lambda holds a ComponentRef, so a destroyed popup is never touched.
        connect(qmenu, &QMenu::aboutToShow, this, [this, ref, qmenu] {
            if (ui::PopupMenu* m = ref.get()) {
                guarded([&] { m->OnPopup(m); });
                qmenu->clear();
                fillMenu(*qmenu, m->items());
            }
        });
    }
    qmenu->clear();
    fillMenu(*qmenu, menu->items());
    return qmenu;
}

// builtMenu records which main menu the bar shows, so formChanged can tell when the form's menu
// was replaced. The bar is hidden when the form has none.
void QtRenderer::rebuildMenuBar(FormView& view) {
    ui::Form* form = view.form.get();
    if (!form || !view.menuBar) return;
    view.menuBar->clear();
    ui::MainMenu* menu = form->menu();
    view.builtMenu = menu;
    view.menuBar->setVisible(menu != nullptr);
    if (!menu) return;
    view.builtMenu = menu;
    observe(*menu);
    observe(menu->items());
    // Each top item becomes a submenu, and its menuAction is recorded as the item's action so
    // apply can set its caption and state.
    for (ui::MenuItem* top : menu->items().items()) {
        observe(*top);
        QMenu* sub = view.menuBar->addMenu(toQt(top->caption()));
        menus_[top] = sub;
        actions_[top] = sub->menuAction();
        ui::ComponentRef<ui::MenuItem> ref(top);
        connect(sub, &QMenu::aboutToShow, this, [this, ref, sub] {
            if (ui::MenuItem* item = ref.get()) {
                guarded([&] { item->OnClick(item); });  // a menu opening updates its items
                sub->clear();
                fillMenu(*sub, *item);
            }
        });
        fillMenu(*sub, *top);
        apply(*top);
    }
}

// Separators are recorded as actions too, so apply can reach them. Items with sub-items become
// submenus filled recursively and get no click handler. Leaf items click the model item, but not
// while syncing, so a trigger caused by the renderer's own updates is not taken as a user click.
void QtRenderer::fillMenu(QMenu& menu, ui::MenuItem& parent) {
    observe(parent);
    for (ui::MenuItem* item : parent.items()) {
        observe(*item);
        if (item->isSeparator()) {
            actions_[item] = menu.addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (item->count() > 0) {
            QMenu* sub = menu.addMenu(toQt(item->caption()));
            menus_[item] = sub;
            fillMenu(*sub, *item);
            action = sub->menuAction();
        } else {
            action = menu.addAction(menuText(*item));
            ui::ComponentRef<ui::MenuItem> ref(item);
            connect(action, &QAction::triggered, this, [this, ref] {
                if (ui::MenuItem* i = ref.get(); i && !syncing()) guarded([&] { i->click(); });
            });
        }
        actions_[item] = action;
        apply(*item);
    }
}

// Forms without a main menu are skipped; formChanged hides their bar when their menu goes away.
void QtRenderer::rebuildMenuBars() {
    for (auto& view : forms_)
        if (ui::Form* f = view->form.get(); f && f->menu()) rebuildMenuBar(*view);
}

// ------------------------------------------------------------------ model to widgets

const WidgetKind& QtRenderer::kindOf(const ui::Component& component) {
    static const WidgetKind none;
    const WidgetKind* kind = WidgetKinds::instance().find(component);
    return kind ? *kind : none;
}

// Syncing is held while the kind copies properties, so widget signals raised by those updates are
// not treated as user input.
void QtRenderer::apply(ui::Component& component) {
    Syncing s(*this);
    kindOf(component).apply(component, *this);
}

// ------------------------------------------------------------------ observer

void QtRenderer::componentChanged(ui::Component& component) { kindOf(component).changed(component, *this); }

void QtRenderer::structureChanged(ui::Component& component) { kindOf(component).structureChanged(component, *this); }

// The bar is rebuilt only when the main menu pointer differs from the one built. For modal forms a
// check is queued so that a newly set modal result can end the run.
void QtRenderer::formChanged(ui::Form& form) {
    if (FormView* view = viewOf(form); view && view->builtMenu != form.menu()) rebuildMenuBar(*view);
    if (form.isModal()) scheduleModalCheck(form);
}

void QtRenderer::componentDestroyed(ui::Component& component) {
    const ui::Component* key = &component;
    // No reference may outlive its component: a form made inside a program
    // module keeps its reference counts in code that goes when the module
    // is unloaded.
    std::erase_if(observed_, [key](const ui::ComponentRef<ui::Component>& ref) {
        const ui::Component* target = ref.get();
        return target == nullptr || target == key;
    });
    // The same holds for the handlers connected to its Qt objects: they go
    // now, not when those objects are deleted later.
    auto disconnectFrom = [this](QObject* object) {
        if (object) QObject::disconnect(object, nullptr, this, nullptr);
    };
    // All three objects are disconnected before any erase, because the second widgets_ lookup
    // below still needs the entry.
    if (auto it = widgets_.find(key); it != widgets_.end()) disconnectFrom(it->second.data());
    if (auto it = actions_.find(key); it != actions_.end()) disconnectFrom(it->second.data());
    if (auto it = menus_.find(key); it != menus_.end()) disconnectFrom(it->second.data());
    // A form's own client is not deleted here; it goes with its window in the loop below.
    if (auto it = widgets_.find(key); it != widgets_.end()) {
        if (QWidget* w = it->second.data()) {
            controls_.erase(w);
            bool isWindow = false;
            for (auto& view : forms_)
                if (view->client == w) isWindow = true;
            if (!isWindow) w->deleteLater();
        }
        widgets_.erase(it);
    }
    actions_.erase(key);
    if (auto it = menus_.find(key); it != menus_.end()) {
        QMenu* menu = it->second.data();
        menus_.erase(it);
        // A popup menu's own Qt menu (no parent) goes with it; the map may
        // hold it twice (menu and root item).
        bool stillUsed = false;
        for (const auto& [other, qmenu] : menus_) stillUsed |= qmenu == menu;
        if (menu && !menu->parent() && !stillUsed) menu->deleteLater();
    }
    // This also drops views whose form reference has already expired. Quitting the modal loop lets
    // runModal return, and it then reports mrCancel because its reference is null. The loop breaks
    // right after the erase, so only one view is removed per call.
    for (auto it = forms_.begin(); it != forms_.end(); ++it)
        if ((*it)->form.get() == nullptr || (*it)->form.get() == &component) {
            if ((*it)->modalLoop) (*it)->modalLoop->quit();
            if ((*it)->window) (*it)->window->deleteLater();
            forms_.erase(it);
            break;
        }
}

// ------------------------------------------------------------------ forms

void QtRenderer::formShown(ui::Form& form) {
    if (!viewOf(form)) build(form);
    FormView* view = viewOf(form);
    if (!view || !view->window) return;
    apply(form);
    view->window->show();
    view->window->activateWindow();
    if (ui::Control* active = form.activeControl())
        if (QWidget* w = widgetOf(*active)) w->setFocus(Qt::OtherFocusReason);
}

void QtRenderer::formHidden(ui::Form& form) {
    if (FormView* view = viewOf(form); view && view->window) view->window->hide();
}

// Pending events are processed first so layouts and painting are up to date before the window is
// grabbed.
bool QtRenderer::saveScreenshot(const ui::Form& form, const QString& path) {
    QWidget* window = windowOf(form);
    if (!window) return false;
    QApplication::processEvents();
    return window->grab().save(path, "PNG");
}

// Builds and shows the form itself if needed. The nested loop is stored in the view so
// scheduleModalCheck and componentDestroyed can quit it. Because the form may be destroyed during
// the loop, the result is read only while the reference is alive; otherwise the result is
// mrCancel.
int QtRenderer::runModal(ui::Form& form) {
    if (!viewOf(form)) build(form);
    FormView* view = viewOf(form);
    if (!view || !view->window) return ui::mrCancel;
    ui::ComponentRef<ui::Form> ref(&form);
    view->window->setWindowModality(Qt::ApplicationModal);
    view->window->show();
    QEventLoop loop;
    view->modalLoop = &loop;
    // The first check is queued now in case a modal result was already set before the loop
    // started.
    scheduleModalCheck(form);
    loop.exec();
    if (FormView* still = ref ? viewOf(form) : nullptr) {
        still->modalLoop = nullptr;
        if (still->window) still->window->setWindowModality(Qt::NonModal);
    }
    return ref ? form.modalResult() : ui::mrCancel;
}

// The check is queued so it runs after the current handler returns. It does nothing unless a modal
// loop is running and the modal result is nonzero. If modalRunMayEnd throws, ends stays false and
// the run goes on.
void QtRenderer::scheduleModalCheck(ui::Form& form) {
    ui::ComponentRef<ui::Form> ref(&form);
    QMetaObject::invokeMethod(
        this,
        [this, ref] {
            ui::Form* f = ref.get();
            FormView* view = f ? viewOf(*f) : nullptr;
            if (!view || !view->modalLoop || f->modalResult() == 0) return;
            bool ends = false;
            guarded([&] { ends = f->modalRunMayEnd(); });
            if (ends && view->modalLoop) view->modalLoop->quit();
        },
        Qt::QueuedConnection);
}

// ------------------------------------------------------------------ input

void QtRenderer::guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const EAbort&) {
        // the silent abort: the operation ends without a message
    } catch (const std::exception& e) {
        if (ui::DialogService* dialogs = app_ ? app_->dialogService() : nullptr) {
            ui::MessageDialogRequest request;
            request.type = ui::MsgDlgType::Error;
            request.text = e.what();
            dialogs->messageDialog(request);
        }
    }
    if (app_ && app_->pendingMessages() > 0)
        QMetaObject::invokeMethod(
            this,
            [this] {
                guarded([this] {
                    if (app_) app_->processMessages();
                });
            },
            Qt::QueuedConnection);
}

// Focus moves made while syncing, to unbound widgets, or to the form's client are ignored, as are
// moves to the control that is already active or to one that cannot take the focus. If
// setActiveControl throws, for example when the current control refuses to be left, refused stays
// true and the focus goes back to the old widget under Syncing so that change is not routed again.
void QtRenderer::onFocusChanged(QWidget* old, QWidget* now) {
    if (syncing() || !now) return;
    ui::Control* control = controlOf(now);
    if (!control || control->isA("TForm")) return;
    ui::Form* form = control->parentForm();
    if (!form || form->activeControl() == control || !control->canFocus()) return;
    bool refused = true;
    guarded([&] {
        form->setActiveControl(control);
        refused = false;
    });
    if (refused && old) {
        Syncing s(*this);
        old->setFocus(Qt::OtherFocusReason);
    }
}

bool QtRenderer::eventFilter(QObject* watched, QEvent* event) {
    // Qt's close is ignored and form->close() decides instead; the window then goes through the
    // model's hide or destroy.
    if (event->type() == QEvent::Close) {
        FormView* view = viewOfWindow(qobject_cast<QWidget*>(watched));
        if (view && view->form) {
            event->ignore();
            ui::Form* form = view->form.get();
            guarded([&] { form->close(); });
            return true;
        }
        return false;
    }
    // Resizes caused by the renderer's own syncing are not fed back. Syncing is held during
    // form->resize so the size changes the model reports back are not routed again as input.
    if (event->type() == QEvent::Resize && !syncing()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        for (auto& view : forms_)
            if (view->client == widget && view->form) {
                const QSize size = widget->size();
                ui::Form* form = view->form.get();
                if (size.width() != form->width() || size.height() != form->height()) {
                    Syncing s(*this);
                    guarded([&] { form->resize(size.width(), size.height()); });
                }
            }
        return false;
    }
    if (event->type() == QEvent::ContextMenu) {
        // The control's popup menu (or its parent's) at the pointer.
        auto* widget = qobject_cast<QWidget*>(watched);
        ui::Control* control = widget ? controlOf(widget) : nullptr;
        for (ui::Control* c = control; c; c = c->parent())
            if (ui::PopupMenu* popup = c->popupMenu()) {
                QMenu* menu = popupMenuFor(popup, nullptr);
                if (!menu) return false;
                // The popup component is the control under the pointer, not the ancestor that owns
                // the menu.
                popup->setPopupComponent(control);
                menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
                return true;
            }
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    FormView* view = viewOfWindow(widget->window());
    if (!view || !view->form) return false;
    // A key is offered to the focused widget first and then to its parents:
    // route it once.
    if (widget != QApplication::focusWidget() && widget != widget->window()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    ui::Form* form = view->form.get();
    bool taken = false;
    // The virtual key is tried first. Returning true consumes the event so the widget does not
    // handle it again. Shift+Tab arrives as VK_TAB with ssShift.
    if (const int vk = virtualKeyOf(*key)) guarded([&] { taken = form->dispatchKeyDown(vk, shiftOf(*key)); });
    if (taken) return true;
    const QString text = key->text();
    // Only a single non-null ASCII character goes on to dispatchKeyPress. Non-ASCII text, such as
    // characters from an input method, is left to the widget.
    if (text.size() == 1 && text[0].unicode() < 0x80 && text[0].unicode() != 0) {
        char ch = static_cast<char>(text[0].unicode());
        guarded([&] { taken = form->dispatchKeyPress(ch); });
    }
    return taken;
}

}  // namespace corvane::qt
