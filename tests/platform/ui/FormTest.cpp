// Forms: key routing, focus and tab order, page controls, posted messages,
// closing and modal runs through the application's dialog service.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menu.h"
#include "platform/ui/StdCtrls.h"

namespace corvane::ui {
namespace {

// A dialog service whose modal loop ends when the test's script says so.
class LoopDialogs : public DialogService {
public:
    // Called at the start of every turn of the modal loop, so a test can press keys, click buttons
    // or close the form while the run is in progress.
    std::function<void(Form&)> duringModal;
    int modalRuns = 0;
    int messageDialog(const MessageDialogRequest&) override { return mrOk; }
    // Counts each run and gives the form at most 10 turns, returning its modal result on the first
    // turn where modalRunMayEnd() holds; if no turn ends the run, it gives back mrNone.
    int showModal(Form& form) override {
        ++modalRuns;
        for (int turn = 0; turn < 10; ++turn) {
            if (duringModal) duringModal(form);
            if (form.modalRunMayEnd()) return form.modalResult();
        }
        return mrNone;
    }
};

// A form with a menu, a page control of three pages and a few edits.
struct TestForm {
    Application app;
    LoopDialogs dialogs;
    Form* form = nullptr;
    MainMenu* menu = nullptr;
    MenuItem *data = nullptr, *miAdd = nullptr, *miSave = nullptr;
    PageControl* pages = nullptr;
    TabSheet *page1 = nullptr, *page2 = nullptr, *browse = nullptr;
    Edit *ed1 = nullptr, *ed2 = nullptr, *ed3 = nullptr, *ed4 = nullptr;
    // Handlers append to this in the order they fire, and the tests compare whole sequences, so
    // any extra or reordered event fails them.
    std::vector<std::string> log;

    // The dialog service is set first, so later modal runs on this form go to the LoopDialogs
    // member.
    TestForm() {
        app.setDialogService(&dialogs);
        form = &app.createForm<Form>();
        form->setName("frmTest");
        menu = &form->create<MainMenu>();
        form->setMenu(menu);
        // The top item is kept, so a test can disable it and check that the shortcuts of its
        // children stop working.
        data = &menu->items().addNew("MenuItem1", "资料(&D)");
        miAdd = &data->addNew("miAdd", "新增(&A)");
        miAdd->setShortCut(VK_F5);
        miSave = &data->addNew("miSave", "确定");
        miSave->setShortCut(shortCut('S', ssCtrl));
        miAdd->OnClick = [this](Component*) { log.push_back("miAdd"); };
        miSave->OnClick = [this](Component*) { log.push_back("miSave"); };

        // The pages get tab indexes 0, 1 and 2 in the order they are added, and page1 starts as
        // the active page, which leaves ed4 on a page that is not shown.
        pages = &form->create<PageControl>();
        pages->setParent(form);
        page1 = &addPage("tbsHead1");
        page2 = &addPage("tbsUDF");
        browse = &addPage("tbsBrowse");
        // ed1, ed2 and ed3 take tab orders 0, 1 and 2 on page1 in creation order.
        ed1 = &addEdit("ed1", page1);
        ed2 = &addEdit("ed2", page1);
        ed3 = &addEdit("ed3", page1);
        ed4 = &addEdit("ed4", page2);
        for (Edit* e : {ed1, ed2, ed3, ed4}) {
            // The key is logged as a number, so F5 appears as "ed1:116" and 'S' as "ed1:83".
            e->OnKeyDown = [this](Component* c, int& key, unsigned) {
                log.push_back(c->name() + ":" + std::to_string(key));
            };
            e->OnEnter = [this](Component* c) { log.push_back("enter " + c->name()); };
            e->OnExit = [this](Component* c) { log.push_back("exit " + c->name()); };
        }
        // Because ed1 is remembered before show(), showing the form focuses it and logs "enter
        // ed1". That is why the tests clear the log after show().
        form->setActiveControl(ed1);  // focused when the form shows
    }
    TabSheet& addPage(const std::string& name) {
        TabSheet& page = form->create<TabSheet>();
        page.setName(name);
        page.setPageControl(pages);
        return page;
    }
    Edit& addEdit(const std::string& name, Control* parent) {
        Edit& edit = form->create<Edit>();
        edit.setName(name);
        edit.setParent(parent);
        return edit;
    }
};

// One routing scenario: key preview on or off, whether the form's handler zeroes the key, the
// enabled state of miAdd and of its parent item, the key pressed, and the log expected afterwards.
struct KeyCase {
    const char* name;
    bool preview;
    bool formEatsKey;
    bool addEnabled;
    bool menuEnabled;
    int key;
    std::vector<std::string> expected;
};

class KeyRouting : public ::testing::TestWithParam<KeyCase> {};

// The expected logs fix the route. With preview on, the form's OnKeyDown sees the key first, and a
// zeroed key stops there. Next come the shortcuts of enabled items under an enabled parent.
// Whatever is left goes to the focused ed1.
TEST_P(KeyRouting, FormThenMenuShortcutsThenFocusedControl) {
    const KeyCase& c = GetParam();
    TestForm t;
    t.form->setKeyPreview(c.preview);
    t.form->OnKeyDown = [&](Component*, int& key, unsigned) {
        t.log.push_back("form:" + std::to_string(key));
        if (c.formEatsKey) key = 0;
    };
    t.miAdd->setEnabled(c.addEnabled);
    t.data->setEnabled(c.menuEnabled);
    t.form->show();
    t.log.clear();
    t.form->dispatchKeyDown(c.key, 0);
    EXPECT_EQ(t.log, c.expected);
}

// NoPreview: the form's handler never runs, so its eating flag has no effect and miAdd fires. In
// the two Disabled cases no usable shortcut exists, so F5 reaches ed1. F2 has no shortcut, so with
// preview on it goes to the form and then to ed1. The last argument names each instance after its
// name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyRouting,
    ::testing::Values(KeyCase{"PreviewThenShortcut", true, false, true, true, VK_F5, {"form:116", "miAdd"}},
                      KeyCase{"PreviewEatsKey", true, true, true, true, VK_F5, {"form:116"}},
                      KeyCase{"NoPreview", false, true, true, true, VK_F5, {"miAdd"}},
                      KeyCase{"DisabledItemGoesToControl", true, false, false, true, VK_F5, {"form:116", "ed1:116"}},
                      KeyCase{"DisabledMenuGoesToControl", false, false, true, false, VK_F5, {"ed1:116"}},
                      KeyCase{"PlainKeyToControl", true, false, true, true, VK_F2, {"form:113", "ed1:113"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain 'S' is not Ctrl+S, so it is typed into ed1. With ssCtrl the call reports the key as
// handled and clicks miSave. Tab and Shift+Tab then step through page1's tab order.
TEST(KeyRouting, ShortcutWithModifiersAndTabMovesFocus) {
    TestForm t;
    t.form->show();
    t.log.clear();
    t.form->dispatchKeyDown('S', 0);
    EXPECT_EQ(t.log, (std::vector<std::string>{"ed1:83"}));
    EXPECT_TRUE(t.form->dispatchKeyDown('S', ssCtrl));
    EXPECT_EQ(t.log.back(), "miSave");
    t.form->dispatchKeyDown(VK_TAB, 0);
    EXPECT_EQ(t.form->activeControl(), t.ed2);
    t.form->dispatchKeyDown(VK_TAB, ssShift);
    EXPECT_EQ(t.form->activeControl(), t.ed1);
}

TEST(KeyRouting, EnterAndEscPressTheDialogButtons) {
    TestForm t;
    Button& ok = t.form->create<Button>();
    Button& cancel = t.form->create<Button>();
    for (Button* b : {&ok, &cancel}) b->setParent(t.form);
    ok.setDefault(true);
    ok.setModalResult(mrOk);
    cancel.setCancel(true);
    cancel.setModalResult(mrCancel);
    int results = 0;
    // The counter carries over from one run to the next. The first turn of the first run presses
    // Esc, which ends it with the cancel button's result. Every later turn presses Return, which
    // ends the second run with mrOk.
    t.dialogs.duringModal = [&](Form& f) { f.dispatchKeyDown(results++ == 0 ? VK_ESCAPE : VK_RETURN, 0); };
    EXPECT_EQ(t.form->showModal(), mrCancel);
    EXPECT_EQ(t.form->showModal(), mrOk);
    // A key the focused control takes never reaches the buttons.
    t.form->show();
    // ed1 zeroes every key, so Return still counts as handled (true) but never reaches the default
    // button.
    t.ed1->OnKeyDown = [](Component*, int& key, unsigned) { key = 0; };
    // The result is reset so that any value other than 0 afterwards can only come from a button.
    t.form->setModalResult(0);
    EXPECT_TRUE(t.form->dispatchKeyDown(VK_RETURN, 0));
    EXPECT_EQ(t.form->modalResult(), 0);
    // With the default button disabled and ed1 no longer eating keys, nothing takes Return.
    ok.setEnabled(false);
    t.ed1->OnKeyDown.clear();
    EXPECT_FALSE(t.form->dispatchKeyDown(VK_RETURN, 0));  // no usable default button
}

TEST(Focus, TabOrderSkipsWhatCannotTakeFocus) {
    TestForm t;
    t.form->show();
    EXPECT_EQ(t.form->activeControl(), t.ed1);  // the remembered control
    // Setting ed3 to 0 moves the others down, so ed1 goes from 0 to 1.
    t.ed3->setTabOrder(0);                      // ed3, ed1, ed2 on page 1
    EXPECT_EQ(t.ed3->tabOrder(), 0);
    EXPECT_EQ(t.ed1->tabOrder(), 1);
    EXPECT_EQ(t.form->findNextControl(t.ed1, true, true, false), t.ed2);
    EXPECT_EQ(t.form->findNextControl(t.ed2, true, true, false), t.pages);  // wraps to the page control
    EXPECT_EQ(t.form->findNextControl(t.ed1, false, true, false), t.ed3);

    // With the fourth argument true, the search stays among ed1's siblings and wraps, so it skips
    // the disabled ed2 and comes back round to ed3.
    t.ed2->setEnabled(false);
    EXPECT_FALSE(t.ed2->canFocus());
    EXPECT_EQ(t.form->findNextControl(t.ed1, true, true, true), t.ed3);  // siblings only, wrapping
    t.ed3->setVisible(false);
    // With ed3 hidden as well, no sibling other than ed1 itself can take focus.
    EXPECT_EQ(t.form->findNextControl(t.ed1, true, true, true), nullptr);
    EXPECT_FALSE(t.ed4->canFocus());  // on a page that is not shown
    // Asking a control that cannot take focus for the focus raises an exception rather than doing
    // nothing.
    EXPECT_THROW(t.ed4->setFocus(), EInvalidOperation);
}

TEST(Focus, EnterAndExitRunAndARefusedExitKeepsTheFocus) {
    TestForm t;
    t.form->show();
    t.log.clear();
    t.ed2->setFocus();
    EXPECT_EQ(t.log, (std::vector<std::string>{"exit ed1", "enter ed2"}));
    EXPECT_TRUE(t.ed2->focused());
    // Throwing from OnExit makes setFocus propagate EAbort and leaves the focus on ed2.
    t.ed2->OnExit = [](Component*) { throw EAbort(); };
    EXPECT_THROW(t.ed3->setFocus(), EAbort);
    EXPECT_EQ(t.form->activeControl(), t.ed2);
}

// The form is never shown here; tab indexes depend only on which tabs are visible. With page2's
// tab hidden, browse moves from 2 to 1 and page2 reports -1.
TEST(PageControl, TabIndexesCountVisibleTabsOnly) {
    TestForm t;
    t.page2->setTabVisible(false);
    EXPECT_EQ(t.pages->tabCount(), 2);
    EXPECT_EQ(t.browse->tabIndex(), 1);
    EXPECT_EQ(t.page2->tabIndex(), -1);
    EXPECT_EQ(t.pages->pageForTab(1), t.browse);
    EXPECT_EQ(t.pages->pageForTab(2), nullptr);
    // Forward selection steps only over visible tabs: page1, then browse, then back to page1.
    t.pages->selectNextPage(true);
    EXPECT_EQ(t.pages->activePage(), t.browse);
    t.pages->selectNextPage(true);
    EXPECT_EQ(t.pages->activePage(), t.page1);  // wraps
    t.pages->setActivePage(t.page2);            // a hidden tab's page can still be shown by the program
    // The control's tab index is -1 because its active page has no visible tab.
    EXPECT_EQ(t.pages->tabIndex(), -1);
}

TEST(PageControl, DisabledPageIsSelectableButItsControlsAreNot) {
    TestForm t;
    t.form->show();
    // Disabling the page does not stop the user from selecting its tab. It only makes ed4
    // unfocusable while it is showing.
    t.page2->setEnabled(false);
    EXPECT_TRUE(t.pages->selectTab(1));
    EXPECT_EQ(t.pages->activePage(), t.page2);
    EXPECT_TRUE(t.ed4->isShowing());
    EXPECT_FALSE(t.ed4->canFocus());
    t.page2->setEnabled(true);
    EXPECT_TRUE(t.ed4->canFocus());
}

TEST(PageControl, ChangingMayRefuseAndFocusLeavesTheHiddenPage) {
    TestForm t;
    t.form->show();
    int changes = 0;
    bool allow = false;
    // Whatever OnChanging sets in the flag decides the switch. A refusal makes selectTab return
    // false, keeps page1 and does not fire OnChange.
    t.pages->OnChanging = [&](Component*, bool& a) { a = allow; };
    t.pages->OnChange = [&](Component*) { ++changes; };
    EXPECT_FALSE(t.pages->selectTab(2));
    EXPECT_EQ(t.pages->activePage(), t.page1);
    allow = true;
    EXPECT_TRUE(t.pages->selectTab(2));
    EXPECT_EQ(changes, 1);
    // The focused ed1 was on the page that got hidden, so the focus falls back to the page
    // control.
    EXPECT_EQ(t.form->activeControl(), t.pages);  // ed1 went with its page
    t.pages->setActivePage(t.page1);              // a program's change fires nothing
    EXPECT_EQ(changes, 1);
}

TEST(Messages, PostedMessagesRunWhenProcessedInOrder) {
    TestForm t;
    std::vector<std::string> seen;
    // Handlers are registered per message id. The third argument of postMessage reaches the
    // handler as m.control.
    t.form->onMessage(WM_USER + 10, [&](Message& m) {
        seen.push_back("F2 " + (m.control ? m.control->name() : std::string("none")));
        // A message posted from inside a handler runs in the same processMessages call, after the
        // messages already queued. That makes the count 3.
        if (m.wParam == 1) t.form->postMessage(WM_USER + 11, 0, nullptr);  // posted while draining
    });
    t.form->onMessage(WM_USER + 11, [&](Message&) { seen.push_back("F3"); });
    t.form->postMessage(WM_USER + 10, 1, t.ed2);
    t.form->postMessage(WM_USER + 10, 0, t.ed3);
    // Freeing ed3 after posting clears the reference the message holds, so its handler sees no
    // control and logs "F2 none".
    t.ed3->free();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(t.app.processMessages(), 3);
    EXPECT_EQ(seen, (std::vector<std::string>{"F2 ed2", "F2 none", "F3"}));
    EXPECT_EQ(t.app.pendingMessages(), 0u);
}

// release() only schedules the free. The form and the ComponentRef stay valid until messages are
// processed; then the form is destroyed, OnDestroy runs, and no form is active.
TEST(Messages, ReleaseFreesTheFormWhenMessagesAreProcessed) {
    TestForm t;
    ComponentRef<Form> ref(t.form);
    bool destroyed = false;
    t.form->OnDestroy = [&](Component*) { destroyed = true; };
    t.form->show();
    t.form->release();
    t.form->postMessage(WM_USER + 12);  // a message to the freed form is dropped
    EXPECT_TRUE(ref);
    t.app.processMessages();
    EXPECT_FALSE(ref);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(t.app.activeForm(), nullptr);
}

// visibleAfter is read through the ComponentRef, so a freed form counts as not visible.
struct CloseCase {
    const char* name;
    bool canClose;
    CloseAction action;
    bool visibleAfter;
    bool freedAfter;
};

class Closing : public ::testing::TestWithParam<CloseCase> {};

// Close runs OnCloseQuery first. A refusal ends it there. Otherwise OnClose chooses the action:
// caHide hides the form, caNone leaves it as it is, and caFree frees it once messages are
// processed.
TEST_P(Closing, CloseQueryThenCloseAction) {
    const CloseCase& c = GetParam();
    TestForm t;
    ComponentRef<Form> ref(t.form);
    std::vector<std::string> events;
    t.form->OnCloseQuery = [&](Component*, bool& can) {
        events.push_back("query");
        can = c.canClose;
    };
    t.form->OnClose = [&](Component*, CloseAction& a) {
        events.push_back("close");
        a = c.action;
    };
    t.form->OnHide = [&](Component*) { events.push_back("hide"); };
    t.form->show();
    t.form->close();
    t.app.processMessages();
    EXPECT_EQ(ref ? ref->visible() : false, c.visibleAfter);
    EXPECT_EQ(!ref, c.freedAfter);
    EXPECT_EQ(events.front(), "query");
    // Any event after "query" (OnClose, or OnHide) happens only when the close was allowed.
    EXPECT_EQ(events.size() > 1, c.canClose);
}

INSTANTIATE_TEST_SUITE_P(Cases, Closing,
                         ::testing::Values(CloseCase{"Refused", false, CloseAction::caHide, true, false},
                                           CloseCase{"Hide", true, CloseAction::caHide, false, false},
                                           CloseCase{"None", true, CloseAction::caNone, true, false},
                                           CloseCase{"Free", true, CloseAction::caFree, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// caMinimize keeps the form visible and sets the window state to wsMinimized; enumName returns
// that value's enumerator name as text. No OnCloseQuery is set, so every close is allowed.
TEST(Closing, MinimiseKeepsTheFormAndFreeingHidesNothing) {
    TestForm t;
    ComponentRef<Form> ref(t.form);
    std::vector<std::string> events;
    CloseAction chosen = CloseAction::caMinimize;
    t.form->OnClose = [&](Component*, CloseAction& a) { a = chosen; };
    t.form->OnHide = [&](Component*) { events.push_back("hide"); };
    t.form->OnDestroy = [&](Component*) { events.push_back("destroy"); };
    t.form->show();
    t.form->close();
    EXPECT_TRUE(t.form->visible());
    EXPECT_EQ(t.form->windowState(), WindowState::wsMinimized);
    EXPECT_EQ(t.form->enumName("WindowState"), "wsMinimized");

    chosen = CloseAction::caFree;
    t.form->close();
    EXPECT_TRUE(ref && ref->visible());  // released: it goes as it is
    t.app.processMessages();
    EXPECT_FALSE(ref);
    // The form is freed while visible, so OnHide never fires and only the destroy event is logged.
    EXPECT_EQ(events, std::vector<std::string>{"destroy"});
    EXPECT_EQ(t.app.activeForm(), nullptr);
}

// showModal hands the run to the application's dialog service exactly once. On each turn the
// button click asks to close the form, and OnCloseQuery refuses the first request, so the run goes
// on to a second turn. There the close is allowed and the run ends with the button's mrOk.
TEST(ModalRun, GoesThroughTheApplicationsDialogService) {
    TestForm t;
    std::vector<std::string> events;
    t.form->OnShow = [&](Component*) { events.push_back("show"); };
    t.form->OnHide = [&](Component*) { events.push_back("hide"); };
    int queries = 0;
    t.form->OnCloseQuery = [&](Component*, bool& can) { can = ++queries > 1; };  // the first close is refused
    Button& ok = t.form->create<Button>();
    ok.setParent(t.form);
    ok.setModalResult(mrOk);
    t.dialogs.duringModal = [&](Form& f) {
        EXPECT_TRUE(f.isModal());
        ok.click();
    };
    EXPECT_EQ(t.form->showModal(), mrOk);
    EXPECT_EQ(queries, 2);
    EXPECT_EQ(t.dialogs.modalRuns, 1);
    EXPECT_FALSE(t.form->visible());
    EXPECT_FALSE(t.form->isModal());
    EXPECT_EQ(events, (std::vector<std::string>{"show", "hide"}));

    // Closing a modal form ends the run with Cancel.
    t.form->OnCloseQuery.clear();
    // Closing the form in the first turn ends the run with mrCancel.
    t.dialogs.duringModal = [](Form& f) { f.close(); };
    EXPECT_EQ(t.form->showModal(), mrCancel);
}

// showModal throws when no dialog service is set, and also when the form is already visible. In
// neither case is the service called.
TEST(ModalRun, NeedsADialogServiceAndAHiddenForm) {
    Application app;
    Form& form = app.createForm<Form>();
    EXPECT_THROW(form.showModal(), EInvalidOperation);
    LoopDialogs dialogs;
    app.setDialogService(&dialogs);
    form.show();
    EXPECT_THROW(form.showModal(), EInvalidOperation);
    EXPECT_EQ(dialogs.modalRuns, 0);
}

// With no remembered control, the page control not a tab stop and ed1 disabled, show() focuses
// ed2, the first control that can take the focus. Since nothing held the focus before, no exit is
// logged.
TEST(Focus, ShowingFocusesTheFirstTabStopWithoutARememberedControl) {
    TestForm t;
    t.form->setActiveControl(nullptr);
    t.pages->setTabStop(false);
    t.ed1->setEnabled(false);
    t.form->show();
    EXPECT_EQ(t.form->activeControl(), t.ed2);
    EXPECT_EQ(t.log, (std::vector<std::string>{"enter ed2"}));
}

// A component that records when it is told it is loaded.
class Loaded : public Control {
public:
    // Must point at a live vector before the form is adopted, because loaded() writes through it.
    std::vector<std::string>* log = nullptr;
    void loaded() override { log->push_back("loaded " + name()); }
};

// The form is made outside any application. adoptForm tells every component it owns, even
// indirectly, that it is loaded (deepest first, so inner before outer) and then fires OnCreate.
// The second call has no effect.
TEST(Creation, WhatTheFormOwnsIsLoadedBeforeOnCreate) {
    Application app;
    auto form = makeComponent<Form>();
    std::vector<std::string> log;
    form->OnCreate = [&](Component*) { log.push_back("OnCreate"); };
    Loaded& outer = form->create<Loaded>();
    outer.setName("outer");
    outer.log = &log;
    Loaded& inner = outer.create<Loaded>();  // owned by a component of the form
    inner.setName("inner");
    inner.log = &log;
    app.adoptForm(*form);
    app.adoptForm(*form);  // once
    EXPECT_EQ(log, (std::vector<std::string>{"loaded inner", "loaded outer", "OnCreate"}));
}

TEST(KeyRouting, AltAndACharacterGoToTheControlWithThatAccelerator) {
    TestForm t;
    t.form->show();
    // A control that takes its accelerator (as picture check boxes do).
    struct Accelerated : Edit {
        int taken = 0;
        // Takes the key only when it is the caption's accelerator, and counts each time it does.
        // The pre-increment is never zero, so a match returns true.
        bool dialogChar(char key) override { return isAccelerator(key, caption()) && ++taken; }
    };
    Accelerated& box = t.form->create<Accelerated>();
    box.setParent(t.page1);
    box.setCaption("全字匹配(&W)");
    EXPECT_TRUE(t.form->dispatchKeyDown('W', ssAlt));
    EXPECT_EQ(box.taken, 1);
    // Without Alt, 'W' goes to the focused ed1 as typing, and the box is not asked.
    t.form->dispatchKeyDown('W', 0);  // without Alt it is typing
    EXPECT_EQ(box.taken, 1);
    box.setVisible(false);
    // A hidden control is not asked, so Alt+W goes unhandled.
    EXPECT_FALSE(t.form->dispatchKeyDown('W', ssAlt));
    EXPECT_EQ(box.taken, 1);
    // A menu shortcut comes first.
    t.miSave->setShortCut(shortCut('W', ssAlt));
    box.setVisible(true);
    EXPECT_TRUE(t.form->dispatchKeyDown('W', ssAlt));
    EXPECT_EQ(t.log.back(), "miSave");
    EXPECT_EQ(box.taken, 1);
}

TEST(KeyRouting, AcceleratorsAreTheCharacterAfterASingleAmpersand) {
    struct Case {
        const char* caption;
        char key;
        bool is;
    };
    // The accelerator is the character after a single '&', compared regardless of case. "&&"
    // stands for a literal ampersand, so in "A&&&B" the third '&' marks B. A trailing '&' marks
    // nothing.
    for (const Case& c :
         {Case{"区间选择(&R)", 'r', true}, Case{"&Yes", 'Y', true}, Case{"A&&B", 'B', false}, Case{"A&&&B", 'b', true},
          Case{"No accelerator", 'N', false}, Case{"trailing&", '&', false}}) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(isAccelerator(c.key, c.caption), c.is);
    }
}

// Adopting the same form twice fires OnCreate once. Controls created on it then find this
// application through applicationOf. Showing the form makes it the active form, and hiding it
// leaves no active form.
TEST(ApplicationHandOver, FormsCreatedElsewhereUseTheGivenApplication) {
    Application app;
    LoopDialogs dialogs;
    app.setDialogService(&dialogs);
    auto form = makeComponent<Form>();
    int created = 0;
    form->OnCreate = [&](Component*) { ++created; };
    app.adoptForm(*form);
    app.adoptForm(*form);
    EXPECT_EQ(created, 1);
    Edit& edit = form->create<Edit>();
    edit.setParent(form.get());
    EXPECT_EQ(applicationOf(edit), &app);
    form->show();
    EXPECT_EQ(app.activeForm(), form.get());
    form->hide();
    EXPECT_EQ(app.activeForm(), nullptr);
}

}  // namespace
}  // namespace corvane::ui
