/*
 * Drives the controller returned by GetController through its life cycle against a scripted host
 * and dialog service, checking what each call does to the test form and which host events it
 * sends. The fixture swaps the global form factory for one that builds TestP01Form and restores it
 * afterwards. Host events and the form's own handler entries go into one log, so tests can assert
 * how they interleave. Most tests call execute() first, because a controller without a form
 * answers -1 or leaves its outputs untouched. When the form closes itself, it is freed later, from
 * ProcessMessages.
 */
#include <gtest/gtest.h>

#include "host/DLLFunc.h"
#include "host/DLLMTCtrller.h"
#include "host/HostContract.h"
#include "platform/com/ProgIdRegistry.h"
#include "platform/core/CodePage.h"
#include "platform/ui/Application.h"
#include "tests/host/HostDoubles.h"
#include "tests/support/TestSupport.h"
#include "tests/workcenter/testp01/TestP01Form.h"

namespace corvane::host {

using component::MethodRef;

namespace {

using namespace doubles;
using testp01::TestP01Form;

// Installed as frmRadicalClass, so each Execute that creates a form builds a fresh TestP01Form.
ui::ComponentPtr<ControlledForm> newTestForm() { return ui::makeComponent<TestP01Form>(); }

// Dialog texts from the version check. kVersionFailed begins every error that Execute raises when
// the check fails, and it differs from kHostTooOld only in its final character.
const char* const kHostTooOld = "CorvaneWorkCenter version too old,please update.";
const char* const kProgramTooOld = "This program's version is too old, please update.";
const char* const kVersionFailed = "CorvaneWorkCenter version too old,please update!";

// A controller from GetController with the test form registered, a host
// reporting 8000, and a timeline of the form's own handlers and the
// events the host receives ("event 256").
class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The factory is a global, so the previous one is kept here and put back in TearDown.
        savedFormClass = frmRadicalClass;
        frmRadicalClass = &newTestForm;
        controller.reset(GetController());
        controller->HostObject = host.ref();
        // The sender is checked against the controller captured here. While a form exists, the
        // event lands in the form's log, where it sorts among the form's own handler entries;
        // otherwise it goes to orphanLog.
        controller->OnHostEvent = [this, self = controller.get()](std::int32_t code, TDLLBaseController& sender) {
            EXPECT_EQ(&sender, self);
            auto* form = static_cast<TestP01Form*>(static_cast<TDLLMTCtrller*>(self)->form());
            (form ? form->log() : orphanLog).push_back("event " + std::to_string(code));
            events.push_back(code);
        };
        // The form is expected to use this same service (see the dialogService check after
        // Execute), so dialogs from both the version check and the form are scripted here.
        controller->SetDialogService(&dialogs);
    }
    void TearDown() override {
        // The controller is destroyed first so that the close and destroy events it may send still
        // find the fixture's vectors alive.
        controller.reset();
        frmRadicalClass = savedFormClass;
        // A dialog the test did not script shows up in unexpected(), so tests queue one answer for
        // each dialog they expect.
        EXPECT_TRUE(dialogs.unexpected().empty());
    }

    TestP01Form* form() const { return static_cast<TestP01Form*>(mt().form()); }
    TDLLMTCtrller& mt() const { return static_cast<TDLLMTCtrller&>(*controller); }
    // Element 0 becomes the broker's UserId, and elements 0 and 1 come back at the start of
    // GetSessionInfo's array.
    Variant loginParams() const { return Variant::arrayOf({"QV", "C1", "DB1", 0, ""}); }
    // Common start for tests that need a live form. It asserts success, counts deletions of this
    // form, and empties the log and event list, so later assertions see neither event 256 nor
    // "initialize".
    void execute() {
        ASSERT_EQ(controller->Execute(loginParams()), 0);
        form()->onDeleted = [this] { ++formsDeleted; };
        form()->log().clear();
        events.clear();
    }
    std::vector<std::string> dialogTexts() const {
        std::vector<std::string> texts;
        for (auto& record : dialogs.dialogs()) texts.push_back(record.request.text);
        return texts;
    }

    // Declared before registry, whose initializer reads this path; members are built in
    // declaration order.
    corvane::test::TempDir install;
    // Points ClientPath at the temporary directory, where the server-object test writes
    // TessaroC.ini.
    corvane::test::ScopedRegistry registry{"ClientPath=" + install.path().string()};
    FakeHost host;
    ui::ScriptedDialogService dialogs;
    // Held through the base type, as GetController returns it; mt() and form() downcast to reach
    // TDLLMTCtrller's form.
    std::unique_ptr<TDLLBaseController> controller;
    std::vector<std::int32_t> events;
    std::vector<std::string> orphanLog;
    int formsDeleted = 0;
    FormClass savedFormClass = nullptr;
};

TEST_F(ControllerTest, RegistrationsMustBeSet) {
    // The controller-class global is cleared only around GetController and restored at once,
    // before the fixture's controller is used again.
    ControllerClass saved = DLLControllerClass;
    DLLControllerClass = nullptr;
    try {
        GetController();
        ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "QVX DLL Internal Error :\rNot Assign \"DLLControllerClass\" varible");
    }
    DLLControllerClass = saved;

    // frmRadicalClass is left null here and TearDown restores it. Execute must raise before
    // creating anything, so no form exists and no event is sent.
    frmRadicalClass = nullptr;
    try {
        controller->Execute(loginParams());
        ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "QVX DLL Internal Error :\rNot Assign \"frmRadicalClass\" varible");
    }
    EXPECT_TRUE(controller->IsFormFreed());
    EXPECT_TRUE(events.empty());
}

TEST_F(ControllerTest, WithoutAFormEveryOperationIsHarmless) {
    // On a controller that never executed, each call returns -1, false or 0, or leaves its
    // by-reference argument as it was.
    std::u16string title = u"kept";
    controller->GetHostTitle(title);
    EXPECT_EQ(title, u"kept");
    EXPECT_FALSE(controller->GetFormVisible());
    controller->SetFormVisible(-1);
    EXPECT_EQ(controller->GetFormHandle(), 0);
    EXPECT_EQ(controller->SetParameter(Variant::arrayOf({0, "A001"})), -1);
    EXPECT_EQ(controller->SetRunMode(1, 255, Variant()), -1);
    Variant result = "kept";
    controller->ShowModalForm(result);
    EXPECT_EQ(result, Variant("kept"));
    controller->FreeForm(false);
    Variant info = "kept";
    EXPECT_EQ(controller->GetSessionInfo(info), -1);
    EXPECT_EQ(info, Variant("kept"));
    EXPECT_TRUE(controller->IsFormFreed());
    controller->ProcessMessages();
    std::vector<std::string> output;
    EXPECT_FALSE(controller->ScriptCommand("title", "", output));
    EXPECT_TRUE(events.empty());
}

TEST_F(ControllerTest, ExecuteCreatesTheFormChecksTheHostAndStartsIt) {
    ASSERT_EQ(controller->Execute(loginParams()), 0);
    ASSERT_TRUE(form());
    EXPECT_EQ(events, std::vector<std::int32_t>{heCreated});
    EXPECT_EQ(form()->log(), (std::vector<std::string>{"event 256", "initialize"}));
    EXPECT_EQ(form()->ModulePath, moduleFileName());
    EXPECT_FALSE(form()->ModulePath.empty());
    EXPECT_EQ(form()->broker().HostObject, host.ref());
    EXPECT_EQ(form()->broker().UserId, "QV");
    EXPECT_EQ(form()->dialogService(), &dialogs);
    EXPECT_FALSE(controller->IsFormFreed());

    // On a controller whose form already exists, a failing initialize makes Execute return -1, and
    // the created event is not sent again.
    form()->initializeResult = false;
    EXPECT_EQ(controller->Execute(loginParams()), -1);
    EXPECT_EQ(events, std::vector<std::int32_t>{heCreated});  // created once
}

TEST_F(ControllerTest, HostOfAnotherVersionGetsTwoMessagesAndNoForm) {
    struct Case {
        Variant version;
        bool hasProperty;
        std::vector<std::string> messages;
        std::string error;
    };
    // 7999 and 8001 sit one below and one above the 8000 that the check accepts. Each gets its
    // specific message followed by the general one, and the raised text is the general text
    // followed by the specific one. A host without the version property gets only the general
    // message, and only the error's prefix is checked.
    const Case cases[] = {
        {7999, true, {kHostTooOld, kVersionFailed}, std::string(kVersionFailed) + kHostTooOld},
        {8001, true, {kProgramTooOld, kVersionFailed}, std::string(kVersionFailed) + kProgramTooOld},
        {Variant(), false, {kVersionFailed}, ""},
    };
    for (const Case& c : cases) {
        FakeHost other(c.hasProperty);
        other.version = c.version;
        controller->HostObject = other.ref();
        dialogs.clear();
        // One OK answer per expected message, so the scripted service meets no unscripted dialog.
        for (std::size_t i = 0; i < c.messages.size(); ++i) dialogs.queueAnswer(ui::mrOk);
        try {
            controller->Execute(loginParams());
            ADD_FAILURE() << "no error";
        } catch (const std::exception& error) {
            if (!c.error.empty()) {
                EXPECT_EQ(error.what(), c.error);
            }
            // rfind at position 0 tests that the text begins with kVersionFailed.
            EXPECT_EQ(std::string(error.what()).rfind(kVersionFailed, 0), 0u);
        }
        EXPECT_EQ(dialogTexts(), c.messages);
        EXPECT_TRUE(controller->IsFormFreed());
        EXPECT_TRUE(events.empty());
    }
}

TEST_F(ControllerTest, ASecondExecuteAfterAFailedCheckChecksAgain) {
    host.version = 7999;
    for (int attempt = 0; attempt < 2; ++attempt) {
        dialogs.queueAnswer(ui::mrOk);
        dialogs.queueAnswer(ui::mrOk);
        EXPECT_ANY_THROW(controller->Execute(loginParams()));
    }
    // Two dialogs per failed attempt, four in all, so the outcome of a failed check is not
    // remembered between calls.
    EXPECT_EQ(dialogs.dialogs().size(), 4u);
    EXPECT_TRUE(events.empty());
    host.version = 8000;
    EXPECT_EQ(controller->Execute(loginParams()), 0);
    EXPECT_EQ(events, std::vector<std::int32_t>{heCreated});
}

TEST_F(ControllerTest, EmptyHostObjectFailsTheCheck) {
    controller->HostObject = Variant();
    dialogs.queueAnswer(ui::mrOk);
    EXPECT_ANY_THROW(controller->Execute(loginParams()));
    EXPECT_EQ(dialogTexts(), std::vector<std::string>{kVersionFailed});
    EXPECT_TRUE(controller->IsFormFreed());
}

TEST_F(ControllerTest, EventsRelayAfterTheFormsOwnHandlersAndHooksAreInstalledOnce) {
    execute();
    // If the hooks were installed again, each later event would reach the host twice and the event
    // list below would not match.
    controller->Execute(loginParams());  // a second Execute does not hook again
    form()->log().clear();
    controller->SetFormVisible(-1);
    EXPECT_TRUE(controller->GetFormVisible());
    controller->SetFormVisible(0);
    // The form's own show and hide handlers log before the relayed 272 and 288, and "front"
    // follows the show.
    EXPECT_EQ(form()->log(), (std::vector<std::string>{"show", "event 272", "front", "hide", "event 288"}));

    form()->log().clear();
    // SetFormVisible(1) restores a minimized window to normal and also sends a shown event, the
    // second 272 in the final list.
    form()->setWindowState(ui::WindowState::wsMinimized);
    controller->SetFormVisible(1);
    EXPECT_EQ(form()->windowState(), ui::WindowState::wsNormal);

    // The person closes the window; the form asks to be freed.
    form()->log().clear();
    form()->close();
    EXPECT_EQ(form()->log(), (std::vector<std::string>{"close", "event 320"}));
    EXPECT_FALSE(controller->IsFormFreed());  // freed once the event is over
    // Closing only asks to be freed; the deletion happens here and sends the destroy event 304.
    controller->ProcessMessages();
    EXPECT_TRUE(controller->IsFormFreed());
    EXPECT_EQ(formsDeleted, 1);
    EXPECT_EQ(controller->GetFormHandle(), 0);
    EXPECT_EQ(events, (std::vector<std::int32_t>{272, 288, 272, 320, 304}));
    EXPECT_EQ(controller->ResultCode, 1);  // set by the form's close handler
}

TEST_F(ControllerTest, TheHooksAreHandlersOfTheFormsPublishedEvents) {
    execute();
    // Taken off and put back by name, as any event's handler.
    const MethodRef shown = form()->methodProp("OnShow");
    ASSERT_FALSE(shown.isEmpty());
    // With OnShow cleared, neither the form's "show" entry nor the relayed event appears. So the
    // hook lives in that property and calls the form's own handler itself.
    EXPECT_TRUE(form()->setMethodProp("OnShow", MethodRef()));
    controller->SetFormVisible(-1);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(form()->setMethodProp("OnShow", shown));
    controller->SetFormVisible(0);
    controller->SetFormVisible(-1);
    EXPECT_EQ(events, (std::vector<std::int32_t>{heHidden, heShown}));
    // The restored hook relays again, so heHidden is 288 and heShown is 272, matching the log.
    EXPECT_EQ(form()->log(), (std::vector<std::string>{"front", "hide", "event 288", "show", "event 272", "front"}));
}

TEST_F(ControllerTest, FreeFormClosesUnlessSilent) {
    struct Case {
        bool silent;
        std::vector<std::int32_t> events;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {false, {320, 304}, {"close", "event 320", "destroy", "event 304"}},
        {true, {304}, {"destroy", "event 304"}},
    };
    // A non-silent free closes first (320) and then destroys (304); a silent free skips the close.
    // In both cases the form's ResultValue is copied to the controller before deletion.
    for (const Case& c : cases) {
        execute();
        form()->ResultValue = "R";
        std::vector<std::string> log;
        TestP01Form* f = form();
        // Snapshots the log at deletion time, because the form is gone once FreeForm returns.
        f->onDeleted = [&log, f] { log = f->log(); };
        controller->FreeForm(c.silent);
        EXPECT_EQ(events, c.events) << c.silent;
        EXPECT_EQ(log, c.log) << c.silent;
        EXPECT_TRUE(controller->IsFormFreed());
        EXPECT_EQ(controller->ResultValue, Variant("R"));
    }
}

TEST_F(ControllerTest, ShowModalFormReturnsTheResultValueAndFreesTheForm) {
    execute();
    form()->duringModal = [](TestP01Form& f) {
        f.ResultValue = Variant::arrayOf({"R01"});
        f.close();  // the person closes the window
    };
    Variant result;
    // Expected events: 272 on showing, 320 from the close inside the modal loop, 288 as the window
    // is hidden, then 320 and 304 as the form is freed, the same pair a non-silent FreeForm sends.
    controller->ShowModalForm(result);
    EXPECT_EQ(result, Variant::arrayOf({"R01"}));
    // the modal loop hides the window when it ends
    EXPECT_EQ(events, (std::vector<std::int32_t>{272, 320, 288, 320, 304}));
    EXPECT_TRUE(controller->IsFormFreed());
    EXPECT_EQ(controller->ResultValue, Variant::arrayOf({"R01"}));
    EXPECT_EQ(formsDeleted, 1);
}

TEST_F(ControllerTest, DestroyingTheControllerClosesTheForm) {
    execute();
    // Destruction frees the form the non-silent way, closing before destroying.
    controller.reset();
    EXPECT_EQ(events, (std::vector<std::int32_t>{320, 304}));
    EXPECT_EQ(formsDeleted, 1);
}

TEST_F(ControllerTest, DestroyingTheControllerFreesTheFormEvenWhenClosingRaises) {
    execute();
    form()->closeRaises = true;
    EXPECT_THROW(controller->FreeForm(false), std::exception);  // the caller sees the refusal
    EXPECT_FALSE(controller->IsFormFreed());
    events.clear();
    // The refused close left the form alive. Destruction still deletes it, sending only the
    // destroy event.
    controller.reset();
    EXPECT_EQ(events, std::vector<std::int32_t>{304});
    EXPECT_EQ(formsDeleted, 1);
}

TEST_F(ControllerTest, SetRunModeTable) {
    struct Case {
        std::int32_t mode;
        std::uint8_t runMode;
        bool keepsValue;
    };
    // Modes 1 to 5, 7 and 8 are stored unchanged; 10, 12 and 13 are stored as 9, 10 and 11; every
    // other mode, negative ones included, stores 0. Only modes 7, 8 and 10 copy the value argument
    // into RunModeValue.
    const Case cases[] = {{1, 1, false}, {2, 2, false},  {3, 3, false},   {4, 4, false},   {5, 5, false}, {7, 7, true},
                          {8, 8, true},  {10, 9, true},  {12, 10, false}, {13, 11, false}, {0, 0, false}, {6, 0, false},
                          {9, 0, false}, {11, 0, false}, {14, 0, false},  {-1, 0, false}};
    execute();
    for (const Case& c : cases) {
        form()->RunModeValue = "before";
        form()->RunMode = 99;
        // Once a form exists the call returns 0 for every mode, listed or not. Flags 255 leave
        // HostOptions at 511, as the logged line shows.
        EXPECT_EQ(controller->SetRunMode(c.mode, 255, "v"), 0);
        EXPECT_EQ(form()->RunMode, c.runMode) << c.mode;
        EXPECT_EQ(form()->RunModeValue, Variant(c.keepsValue ? "v" : "before")) << c.mode;
        // UpdateEditState ran before the new mode was stored.
        EXPECT_EQ(form()->log().back(), "update-edit-state RunMode=99 HostOptions=511") << c.mode;
    }
}

TEST_F(ControllerTest, SetRunModeFlagsOnlyEverClearOptions) {
    struct Case {
        std::int32_t flags;
        std::uint16_t options;  // starting from all nine
    };
    // Flag bits 1, 4, 16 and 128 clear the option bit of the same value, while flag 2 clears
    // option 8 and flag 8 clears option 2. Option 256 has no flag, so flags 0 leave 256. Example:
    // 255 & ~2 is 253, which clears option 8 and leaves 503.
    const Case cases[] = {
        {255, 511},
        {0, 256},
        {255 & ~1, 511 & ~1},
        {255 & ~2, 511 & ~8},
        {255 & ~4, 511 & ~4},
        {255 & ~8, 511 & ~2},
        {255 & ~16, 511 & ~16},
        {255 & ~128, 511 & ~128},
    };
    execute();
    for (const Case& c : cases) {
        form()->HostOptions = kAllHostOptions;
        controller->SetRunMode(1, c.flags, Variant());
        EXPECT_EQ(form()->HostOptions, c.options) << c.flags;
    }
    form()->HostOptions = kAllHostOptions;
    // Clearing is never undone: after flags 0, a call with 255 still leaves 256.
    controller->SetRunMode(1, 0, Variant());
    controller->SetRunMode(1, 255, Variant());
    EXPECT_EQ(form()->HostOptions, 256);
}

TEST_F(ControllerTest, SetParameterTakesElementOne) {
    struct Case {
        Variant params;
        std::int32_t result;
        std::string startParam;
        Variant startValue;
    };
    // Element 1 is the parameter. A string or number becomes StartParam as text, null becomes
    // empty, and a two-element array supplies both StartParam and StartValue. A one-element array
    // still sets StartParam but returns -1. A missing element 1 or a non-array returns -1 and
    // changes nothing.
    const Case cases[] = {
        {Variant::arrayOf({0, "A001"}), 0, "A001", Variant()},
        {Variant::arrayOf({0, Variant::arrayOf({"A001", 5})}), 0, "A001", 5},
        {Variant::arrayOf({0, 12}), 0, "12", Variant()},
        {Variant::arrayOf({0, Variant::null()}), 0, "", Variant()},
        {Variant::arrayOf({0, Variant::arrayOf({"A002"})}), -1, "A002", Variant()},  // element 1 half there
        {Variant::arrayOf({0}), -1, "before", Variant()},
        {Variant::null(), -1, "before", Variant()},
        {Variant("A001"), -1, "before", Variant()},
    };
    execute();
    for (const Case& c : cases) {
        form()->StartParam = "before";
        form()->StartValue = Variant();
        // startParam doubles as the case label in failure output.
        EXPECT_EQ(controller->SetParameter(c.params), c.result) << c.startParam;
        EXPECT_EQ(form()->StartParam, c.startParam);
        EXPECT_EQ(form()->StartValue, c.startValue) << c.startParam;
    }
}

TEST_F(ControllerTest, SessionInfoTitleAndHandle) {
    execute();
    TBrokers& broker = form()->broker();
    broker.ProgramId = "RESI01";
    broker.ProgramName = "资源主档";
    Variant info;
    EXPECT_EQ(controller->GetSessionInfo(info), 0);
    EXPECT_EQ(info, Variant::arrayOf({"QV", "C1", "RESI01", "资源主档"}));
    // The array is zero-based with four elements: user, login element 1, program id and program
    // name.
    EXPECT_EQ(info.lowBound(), 0);
    EXPECT_EQ(info.highBound(), 3);

    form()->HostTitle = "资源";
    std::u16string title;
    controller->GetHostTitle(title);
    // HostTitle holds narrow GBK text, which GetHostTitle converts to UTF-16.
    EXPECT_EQ(title, codePageToUtf16("资源", CP_GBK));
    EXPECT_EQ(controller->GetFormHandle(), 0x5001);
}

TEST_F(ControllerTest, ScriptCommandsReachTheForm) {
    execute();
    std::vector<std::string> output;
    EXPECT_TRUE(controller->ScriptCommand("title", "", output));
    ASSERT_EQ(output.size(), 1u);
    // Only the prefix is checked; the rest of the title line is not fixed by the test.
    EXPECT_EQ(output[0].rfind("TITLE ", 0), 0u) << output[0];
    output.clear();
    EXPECT_FALSE(controller->ScriptCommand("frobnicate", "", output));
    // A silent abort ends the command without an error.
    host.messages["W 000004"] = "%s";
    dialogs.queueAnswer(ui::mrCancel);
    output.clear();
    // The message id is looked up in the host's table. Answering Cancel ends the command, which
    // still counts as handled and writes no output.
    EXPECT_TRUE(controller->ScriptCommand("showmsg", "W 000004 X", output));
    EXPECT_TRUE(output.empty());
    // The close command frees the form without waiting for ProcessMessages, sending the same 320
    // and 304 as a non-silent FreeForm.
    EXPECT_TRUE(controller->ScriptCommand("close", "", output));
    EXPECT_TRUE(controller->IsFormFreed());
    EXPECT_EQ(events, (std::vector<std::int32_t>{320, 304}));
}

TEST_F(ControllerTest, TheHostsApplicationObjectReachesTheForm) {
    ui::Application application;
    controller->SetApplication(&application);  // before Execute, as the host does
    execute();
    EXPECT_EQ(form()->application(), &application);
    controller->SetFormVisible(-1);
    // activeForm follows visibility: showing the form makes it active, and hiding it clears it.
    EXPECT_EQ(application.activeForm(), form());
    controller->SetFormVisible(0);
    EXPECT_EQ(application.activeForm(), nullptr);

    // Handed over later, it still reaches the form.
    ui::Application later;
    controller->SetApplication(&later);
    EXPECT_EQ(form()->application(), &later);
    // Freed here because both Application objects are locals that end with the test, before
    // TearDown destroys the controller.
    controller->FreeForm(true);
}

TEST_F(ControllerTest, TheModulesServerObjectsFollowTheClientProfile) {
    struct Case {
        const char* profile;
        bool registered;
    };
    // In these cases, a server profile naming this machine at a port that fits 16 bits makes
    // Execute register both ProgIDs. A remote address, an empty name, or port 70000 (above 65535)
    // leaves them unregistered, while Execute still succeeds.
    const Case cases[] = {
        {"[Server Information]\r\nComputerName=127.0.0.1\r\nServerPort=40211\r\n", true},
        {"", true},  // the defaults name this machine, port 211
        {"[Server Information]\r\nComputerName=10.0.0.5;127.0.0.1\r\n", false},  // reached over the network
        {"[Server Information]\r\nComputerName=;\r\n", false},                   // no server set up
        {"[Server Information]\r\nServerPort=70000\r\n", false},
    };
    com::ProgIdRegistry& registry = com::ProgIdRegistry::instance();
    for (const Case& c : cases) {
        // Ids are unregistered in one casing and checked in another, relying on ProgIDs matching
        // regardless of case.
        for (const char* id : {"COPIS01S.Class1", "F2WindowS.Class1"}) registry.unregister(id);
        corvane::test::writeFile(install.path() / "TessaroC.ini", c.profile);
        // A fresh controller per case, so each Execute reads the profile just written.
        auto other = std::unique_ptr<TDLLBaseController>(GetController());
        other->HostObject = host.ref();
        ASSERT_EQ(other->Execute(loginParams()), 0);
        EXPECT_EQ(registry.isRegistered("CopIS01S.Class1"), c.registered) << c.profile;
        EXPECT_EQ(registry.isRegistered("F2WindowS.Class1"), c.registered) << c.profile;
    }
    AppServerLocation remote{"10.0.0.5", 2110};
    EXPECT_FALSE(remote.isLocal());
    // Creating the application server object from a default-constructed location raises EOleError.
    EXPECT_THROW(createServerObject(AppServerLocation{}, kAppServerProgId), EOleError);
}

}  // namespace
}  // namespace corvane::host
