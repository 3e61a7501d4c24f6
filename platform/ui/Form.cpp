/*
 * Implements a top-level window that routes keys, moves the focus in tab order, shows and hides
 * itself through its application, runs modal sessions and closes. Showing and hiding make the form
 * the application's active form (or clear that) and tell the presenter when there is one. Focus
 * changes go through setActiveControl, which calls exit and enter handlers only while the form is
 * visible. A modal run is driven by the dialog service, which asks modalRunMayEnd. Release and
 * other posted messages go through the application's queue and come back through dispatchMessage.
 */
#include "platform/ui/Form.h"

#include <algorithm>

#include "platform/ui/DialogService.h"
#include "platform/ui/Menu.h"
#include "platform/ui/StdCtrls.h"

namespace corvane::ui {

// Registers the form's published properties, with their getters and setters, and its events under
// the class name TForm. The window state names are listed in the order of WindowState's values.
CORVANE_DEFINE_CLASS(Form, "TForm", Control,
                     p.str("Caption", &Form::caption, &Form::setCaption)
                         .boolean("KeyPreview", &Form::keyPreview, &Form::setKeyPreview)
                         .enumeration("WindowState", {"wsNormal", "wsMinimized", "wsMaximized"}, &Form::windowState,
                                      &Form::setWindowState)
                         .object("Menu", &Form::menuObject, &Form::setMenuObject)
                         .object("ActiveControl", &Form::activeControlObject, &Form::setActiveControlObject)
                         .integer("ModalResult", &Form::modalResult, &Form::setModalResult)
                         .event("OnCreate", &Form::OnCreate)
                         .event("OnShow", &Form::OnShow)
                         .event("OnHide", &Form::OnHide)
                         .event("OnClose", &Form::OnClose)
                         .event("OnCloseQuery", &Form::OnCloseQuery)
                         .event("OnDestroy", &Form::OnDestroy)
                         .event("OnResize", &Form::OnResize)
                         .event("OnActivate", &Form::OnActivate)
                         .event("OnPaint", &Form::OnPaint))

Form::Form(Application* application) : application_(application) {
    // The Control version is named on purpose, so that no OnShow or OnHide fires and the
    // application is not touched while the form is being built. Forms start hidden and are not tab
    // stops.
    Control::setVisible(false);
    setTabStop(false);
}

Form::~Form() { destroyOwned(); }

void Form::doCreate() {
    // created_ makes this run at most once, so OnCreate fires a single time however often doCreate
    // is called.
    if (created_) return;
    created_ = true;
    // Owned components hear that they are loaded before OnCreate runs, so the handler sees them
    // ready.
    for (int i = 0; i < componentCount(); ++i) component(i)->loadedWithOwned();
    OnCreate(this);
}

void Form::beforeDestruction() {
    // destroyed_ keeps the form's own teardown (hide, active form, OnDestroy) to one run. The base
    // teardown still runs on every call.
    if (!destroyed_) {
        destroyed_ = true;
        // Hides through Control directly, so OnHide does not fire and the presenter is not told.
        if (visible()) Control::setVisible(false);
        if (Application* app = application(); app && app->activeForm() == this) app->setActiveForm(nullptr);
        OnDestroy(this);
    }
    Control::beforeDestruction();
}

void Form::setVisible(bool visible) {
    // An unchanged state returns early, so OnShow, OnHide and OnActivate never fire for a no-op
    // call.
    if (visible == this->visible()) return;
    Application* app = application();
    if (visible) {
        // OnShow fires while the form is still hidden. OnActivate fires only after the focus has
        // been placed.
        OnShow(this);
        Control::setVisible(true);
        if (app) {
            app->setActiveForm(this);
            if (app->presenter()) app->presenter()->formShown(*this);
        }
        // The remembered control takes the focus, else the first tab stop.
        if (Control* remembered = activeControl(); remembered && remembered->canFocus()) {
            remembered->doEnter();
        } else {
            // Cleared first, so that selectFirst's setActiveControl does not call doExit on a
            // remembered control that cannot take the focus.
            activeControl_ = nullptr;
            selectFirst();
        }
        OnActivate(this);
    } else {
        // OnHide fires while the form is still visible. The active form is cleared only when it is
        // this one.
        OnHide(this);
        Control::setVisible(false);
        if (app) {
            if (app->activeForm() == this) app->setActiveForm(nullptr);
            if (app->presenter()) app->presenter()->formHidden(*this);
        }
    }
}

MainMenu* Form::menu() const {
    Component* m = menu_.get();
    // menu_ may hold any component. Only a TMainMenu counts here, and anything else reads as no
    // menu.
    return m && m->isA("TMainMenu") ? static_cast<MainMenu*>(m) : nullptr;
}
void Form::setMenu(MainMenu* menu) {
    menu_ = menu;
    changed();
}
void Form::setMenuObject(Component* menu) {
    // Through the property, a component that is not a TMainMenu is stored as null.
    menu_ = menu && menu->isA("TMainMenu") ? menu : nullptr;
    changed();
}

void Form::setActiveControlObject(Component* control) {
    // A component that is not a TControl clears the active control instead of raising.
    setActiveControl(control && control->isA("TControl") ? static_cast<Control*>(control) : nullptr);
}

void Form::setActiveControl(Control* control) {
    Control* old = activeControl();
    // The same control returns early, so no exit/enter pair runs.
    if (old == control) return;
    if (control) {
        // A control from another form is always refused. Focusability is checked only when the
        // form is visible, because a hidden form just remembers the control.
        if (control->parentForm() != this) throw EInvalidOperation("The control is not on this form");
        if (visible() && !control->canFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    }
    if (!visible()) {  // remembered; focused when the form shows
        activeControl_ = control;
        return;
    }
    if (old) old->doExit();  // may raise: the focus stays
    // Assigned before doEnter, so activeControl() already returns the new control inside its enter
    // handler.
    activeControl_ = control;
    if (control) control->doEnter();
    changed();
}

void Form::collectTabOrder(const Control& parent, std::vector<Control*>& list) const {
    // Walks depth first: each child comes right after its parent, followed by its own descendants.
    // For example, a panel P with children A and B, then a button C, gives P, A, B, C.
    for (Control* child : parent.tabList()) {
        list.push_back(child);
        collectTabOrder(*child, list);
    }
}

Control* Form::findNextControl(Control* current, bool goForward, bool checkTabStop, bool checkParent) const {
    std::vector<Control*> list;
    collectTabOrder(*this, list);
    const int n = static_cast<int>(list.size());
    if (n == 0) return nullptr;
    auto at = std::find(list.begin(), list.end(), current);
    // When current is absent or null, start is chosen so the first step lands on list[0] going
    // forward ((n-1+1)%n) or on list[n-1] going backward ((0-1+n)%n). With n=4 that is index 0 or
    // index 3.
    int start = at == list.end() ? (goForward ? n - 1 : 0) : static_cast<int>(at - list.begin());
    int i = start;
    for (int step = 0; step < n; ++step) {
        i = goForward ? (i + 1) % n : (i - 1 + n) % n;
        Control* c = list[static_cast<std::size_t>(i)];
        // Wrapping back to current ends the search, so current itself is never returned. The loop
        // makes at most n steps.
        if (c == current) break;
        if (checkTabStop && !c->tabStop()) continue;
        // The sibling check applies only when there is a current control.
        if (checkParent && current && c->parent() != current->parent()) continue;
        if (c->canFocus()) return c;
    }
    return nullptr;
}

void Form::selectNext(Control* current, bool goForward, bool checkTabStop) {
    if (Control* next = findNextControl(current, goForward, checkTabStop, false)) next->setFocus();
}

void Form::selectFirst() {
    // Starts from null, so this picks the first focusable tab stop in tab order. When there is
    // none, the active control stays as it is.
    if (Control* first = findNextControl(nullptr, true, true, false)) setActiveControl(first);
}

namespace {
// The visible, enabled default (or cancel) button of the form, if any.
Button* dialogButton(const Control& parent, bool isDefault) {
    // Searches in preorder: a child is checked before its own children. The first match wins.
    for (Control* c : parent.controls()) {
        if (c->isA("TButton")) {
            auto* b = static_cast<Button*>(c);
            // Enter looks for the default button and Esc for the cancel button. A hidden or
            // disabled button is passed over.
            if ((isDefault ? b->isDefault() : b->cancel()) && b->canFocus()) return b;
        }
        if (Button* below = dialogButton(*c, isDefault)) return below;
    }
    return nullptr;
}
}  // namespace

bool Form::menuShortCut(int key, unsigned shift) {
    // The main menu gets the shortcut first, then the popup menus of the focused control and of
    // each of its parents, nearest first.
    const ShortCut sc = shortCut(key, shift);
    if (MainMenu* m = menu(); m && m->dispatchShortCut(sc)) return true;
    for (Control* c = activeControl(); c; c = c->parent())
        if (PopupMenu* p = c->popupMenu(); p && p->dispatchShortCut(sc)) return true;
    return false;
}

namespace {
// Offers an accelerator to the showing, enabled controls below parent.
bool offerDialogChar(Control& parent, char key) {
    // A hidden or disabled child is skipped together with everything below it. A child is offered
    // the character before its descendants.
    for (Control* child : parent.controls()) {
        if (!child->isShowing() || !child->isEffectivelyEnabled()) continue;
        if (child->dialogChar(key) || offerDialogChar(*child, key)) return true;
    }
    return false;
}
}  // namespace

bool Form::dispatchKeyDown(int key, unsigned shift) {
    if (keyPreview_) {
        OnKeyDown(this, key, shift);
        // A preview handler that sets key to 0 takes the key and stops the routing.
        if (key == 0) return true;
    }
    if (menuShortCut(key, shift)) return true;
    // Alt without Ctrl and a key between '0' and 'Z' is offered as an accelerator.
    if ((shift & ssAlt) && !(shift & ssCtrl) && key >= '0' && key <= 'Z' &&
        offerDialogChar(*this, static_cast<char>(key)))
        return true;
    Control* target = activeControl();
    if (target) {
        target->keyDown(key, shift);
        if (key == 0) return true;
    }
    // Tab without Ctrl or Alt moves the focus, backwards with Shift. The key counts as taken even
    // when no control is found.
    if (key == VK_TAB && !(shift & (ssCtrl | ssAlt))) {
        selectNext(target, !(shift & ssShift), true);
        return true;
    }
    // Dialog keys: Enter presses the default button (unless a button has
    // the focus and takes Enter itself), Esc the cancel button.
    if ((key == VK_RETURN || key == VK_ESCAPE) && shift == 0) {
        if (key == VK_RETURN && target && target->isA("TButton")) {
            target->click();
            return true;
        }
        // Reached with no focused button. Enter presses the default button and Esc the cancel
        // button. Without one, the key stays untaken.
        if (Button* button = dialogButton(*this, key == VK_RETURN)) {
            button->click();
            return true;
        }
    }
    return false;
}

bool Form::dispatchKeyPress(char key) {
    if (keyPreview_) {
        OnKeyPress(this, key);
        if (key == 0) return true;
    }
    if (Control* target = activeControl()) {
        target->keyPress(key);
        if (key == 0) return true;
    }
    return false;
}

int Form::showModal() {
    // Refuses a form that is already visible, disabled or already in a modal run.
    if (visible() || !enabled() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
    Application* app = application();
    if (!app || !app->dialogService()) throw EInvalidOperation("No dialog service to run a modal window");
    modal_ = true;
    modalResult_ = 0;
    modalCloseAction_ = CloseAction::caHide;
    // ModalEnd's destructor runs when the block is left, even when show or the dialog service
    // throws, so modal_ is always cleared and the form hidden.
    struct ModalEnd {
        Form& form;
        ~ModalEnd() {
            form.modal_ = false;
            if (form.visible()) form.hide();
        }
    };
    int result = 0;
    {
        ModalEnd end{*this};
        show();
        result = app->dialogService()->showModal(*this);
        // A result set on the form wins over the service's return value. For example, if the
        // service returns 0 and modalResult_ is 2, the result is 2.
        if (modalResult_ != 0) result = modalResult_;
        modalResult_ = result;
    }
    // Runs after the form is hidden. release only posts the freeing, so the form still exists when
    // showModal returns.
    if (modalCloseAction_ == CloseAction::caFree) release();
    return result;
}

void Form::setModalResult(int result) {
    if (modalResult_ == result) return;
    modalResult_ = result;
    changed();
}

bool Form::modalRunMayEnd() {
    // A zero modal result means the run goes on.
    if (modalResult_ == 0) return false;
    if (!closeQuery()) {
        // Refusals reset the modal result to 0, so the loop waits until a result is set again.
        modalResult_ = 0;
        return false;
    }
    // OnClose starts from caHide and can veto with caNone.
    CloseAction action = CloseAction::caHide;
    doClose(action);
    if (action == CloseAction::caNone) {
        modalResult_ = 0;
        return false;
    }
    // Remembered so that showModal can release the form after the run ends.
    modalCloseAction_ = action;
    return true;
}

bool Form::closeQuery() {
    bool canClose = true;
    OnCloseQuery(this, canClose);
    return canClose;
}

void Form::close() {
    // While modal, close only sets mrCancel. The modal loop then asks the close query and OnClose
    // through modalRunMayEnd.
    if (modal_) {
        setModalResult(mrCancel);
        return;
    }
    if (!closeQuery()) return;
    CloseAction action = CloseAction::caHide;
    doClose(action);
    switch (action) {
        case CloseAction::caNone:
            break;
        case CloseAction::caHide:
            hide();
            break;
        case CloseAction::caMinimize:
            setWindowState(WindowState::wsMinimized);
            break;
        case CloseAction::caFree:
            release();
            break;
    }
}

void Form::setWindowState(WindowState state) {
    if (windowState_ == state) return;
    windowState_ = state;
    changed();
}

void Form::release() {
    Application* app = application();
    if (!app) throw EInvalidOperation("Release needs the application's message queue");
    // The freeing is deferred: messages posted earlier are handled first. dispatchMessage then
    // frees the form on CM_RELEASE.
    app->postMessage(*this, Message{CM_RELEASE, 0, 0, {}});
}

void Form::onMessage(unsigned msg, std::function<void(Message&)> handler) {
    // Handlers are appended, never replaced. For the same number, only the first one registered
    // runs.
    messageHandlers_.emplace_back(msg, std::move(handler));
}

void Form::postMessage(unsigned msg, std::int64_t wParam, Control* control) {
    Application* app = application();
    if (!app) throw EInvalidOperation("Posting a message needs the application's message queue");
    app->postMessage(*this, Message{msg, wParam, 0, ComponentRef<Component>(control)});
}

void Form::dispatchMessage(Message& message) {
    // CM_RELEASE frees the form and returns, so no handler ever sees it. Other numbers without a
    // handler are ignored.
    if (message.msg == CM_RELEASE) {
        free();
        return;
    }
    for (auto& [msg, handler] : messageHandlers_)
        if (msg == message.msg) {
            handler(message);
            return;
        }
}

void Form::resize(int width, int height) {
    // An unchanged size returns early without OnResize. The position is kept.
    if (width == this->width() && height == this->height()) return;
    setBounds(left(), top(), width, height);
    OnResize(this);
}

}  // namespace corvane::ui

namespace corvane::ui {

Application* applicationOf(const Component& component) {
    // Walks up the owner chain. It stops at the first application itself, a form that has an
    // application, or a control whose parent form has one. At the end of the chain it returns
    // null.
    for (const Component* c = &component; c; c = c->owner()) {
        if (c->isA("TApplication")) return static_cast<Application*>(const_cast<Component*>(c));
        if (c->isA("TForm")) {
            // A form without an application does not stop the walk, which goes on with its owner.
            if (Application* app = static_cast<const Form*>(c)->application()) return app;
        }
        if (c->isA("TControl"))
            if (Form* form = static_cast<const Control*>(c)->parentForm(); form && form->application())
                return form->application();
    }
    return nullptr;
}

}  // namespace corvane::ui
