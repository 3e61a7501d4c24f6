/*
 * Exercises TBrokers, which holds a program's identity (program, user, company, database) and
 * reaches the host's validator, lookup window and gateway services through Variant dispatch
 * references. The fixture builds a broker owned by a FakeOwner, points its HostObject at a
 * FakeHost that hands out the three fake services, and swaps the broker's beep hook for a counter.
 * connect() copies the services straight into the broker, bypassing ConnectServices, for tests of
 * single service calls. The tests cover the settings parsers, start-up through ConnectServices and
 * LoadSysInfo, the neutral results when services are absent, the ShowMsg dialog built from host
 * texts and code pages, and the argument layout each wrapper sends, as recorded by the fakes.
 * TearDown restores the beep hook and fails on any dialog that no test queued an answer for.
 */
#include "host/Brokers.h"

#include <gtest/gtest.h>

#include "config/LibStrs.h"
#include "platform/core/CodePage.h"
#include "platform/os/FileSystem.h"
#include "tests/host/HostDoubles.h"
#include "tests/support/TestSupport.h"

namespace corvane::host {

using config::AlertLogFileName;
using config::ButtonCaption;

using os::nativePath;

namespace {

using namespace doubles;

// A broker of program RESI01 for user QV of company C1 (database DB1),
// owned by a fake form, with a host that hands out all three services.
class BrokersTest : public ::testing::Test {
protected:
    // Each fake service is wrapped as a DispatchRef Variant on the host. The beep hook is saved
    // and replaced, so failure beeps are counted rather than sounded.
    void SetUp() override {
        host.validator = Variant(DispatchRef(validator.object));
        host.lookupWindow = Variant(DispatchRef(lookup.object));
        host.gateway = Variant(DispatchRef(gateway.object));
        broker.ProgramId = "RESI01";
        broker.UserId = "QV";
        broker.CompanyId = "C1";
        broker.CompanyDb = "DB1";
        broker.HostObject = host.ref();
        savedBeep = TBrokers::beepHook();
        TBrokers::beepHook() = [this] { ++beeps; };
    }
    void TearDown() override {
        TBrokers::beepHook() = savedBeep;
        EXPECT_TRUE(owner.dialogs.unexpected().empty()) << "a dialog nobody expected";
    }
    // Assigns the host's three services directly. Tests that use it do not depend on
    // ConnectServices or on an ADMMB/06 answer.
    void connect() {
        broker.Validator = host.validator;
        broker.LookupWindow = host.lookupWindow;
        broker.Gateway = host.gateway;
    }
    // The most recent request recorded by the owner's dialog service; only valid once at least one
    // dialog has been shown.
    const ui::MessageDialogRequest& lastDialog() const { return owner.dialogs.dialogs().back().request; }

    // Alert logs of the tests go to a folder of their own.
    corvane::test::TempDir install;
    // Members are initialised in declaration order, so install already exists when its path is put
    // into ClientPath.
    corvane::test::ScopedRegistry registry{"ClientPath=" + install.path().string()};
    FakeHost host;
    FakeValidator validator;
    FakeLookupWindow lookup;
    FakeGateway gateway;
    FakeOwner owner;
    // Declared after owner, because the broker takes owner's address at construction.
    TBrokers broker{&owner};
    int beeps = 0;
    std::function<void()> savedBeep;
};

// ------------------------------------------------------------- settings

TEST_F(BrokersTest, ANewBrokerAsksForEveryServiceAndHoldsNothing) {
    TBrokers fresh(&owner);
    // 15 is the same mask the start-up test later sets to ask for every service.
    EXPECT_EQ(fresh.ServiceMask, 15);
    EXPECT_FALSE(fresh.ProgramFlag);
    EXPECT_TRUE(fresh.SysInfo.empty());
    EXPECT_TRUE(fresh.ServerData.empty());
    for (const Variant* service : {&fresh.HostObject, &fresh.Validator, &fresh.LookupWindow, &fresh.Gateway})
        EXPECT_TRUE(service->isEmpty());
}

// Lookups ignore case ("sys001" finds SYS001). An empty name is dropped on set and yields "" on
// get, an unknown name also yields "", and only the one valid line is stored.
TEST_F(BrokersTest, SysValuesByNameIgnoringEmptyNames) {
    broker.SetSysValue("SYS001", "2");
    broker.SetSysValue("", "ignored");
    EXPECT_EQ(broker.GetSysValue("sys001"), "2");
    EXPECT_EQ(broker.GetSysValue(""), "");
    EXPECT_EQ(broker.GetSysValue("SYS999"), "");
    EXPECT_EQ(broker.SysInfo.lines().size(), 1u);
}

TEST_F(BrokersTest, MaxRecordIsClampedToZeroToForty) {
    struct Case {
        const char* value;  // nullptr: no key
        int expected;
    };
    // Values above 40 clamp to 40. Negative, non-numeric, partly numeric ("12x") and absent values
    // give 0, and surrounding blanks are trimmed (" 9 " gives 9).
    const Case cases[] = {{"100", 40}, {"40", 40}, {"7", 7},  {"0", 0},  {nullptr, 0},
                          {"abc", 0},  {"12x", 0}, {"-5", 0}, {" 9 ", 9}};
    for (const Case& c : cases) {
        // Cleared on every round, so a key from one case never reaches the next.
        broker.ServerData.clear();
        if (c.value) broker.ServerData.setValue("MAX_RECORD", c.value);
        EXPECT_EQ(broker.MaxRecord(), c.expected) << (c.value ? c.value : "(absent)");
    }
}

// ------------------------------------------------------------- start-up

TEST_F(BrokersTest, ConnectServicesFetchesTheMaskedServicesOnceAndLoadsProgramInfo) {
    // From this answer, element 0 becomes ProgramName, element 1 ReportProgramId, and a "Y" in
    // element 7 sets ProgramFlag.
    validator.answers["ADMMB/06"] =
        Variant::arrayOf({"资源主档", "RESI01R", "", "", "", "", "", "Y", "", "Resource master"});
    // The mask leaves out the lookup window, so LookupWindow stays empty.
    broker.ServiceMask = svValidator | svGateway;
    EXPECT_TRUE(broker.ConnectServices());
    EXPECT_FALSE(broker.Validator.isEmpty());
    EXPECT_TRUE(broker.LookupWindow.isEmpty());
    EXPECT_FALSE(broker.Gateway.isEmpty());
    EXPECT_EQ(broker.ProgramName, "资源主档");
    EXPECT_EQ(broker.ReportProgramId, "RESI01R");
    EXPECT_TRUE(broker.ProgramFlag);
    // Program info is read by one CheckValue on table ADMMB, code 06, database DB1, with the key
    // pair (program id, database).
    auto check = validator.recorder.callsOf("CheckValue");
    ASSERT_EQ(check.size(), 1u);
    EXPECT_EQ(check[0].args[0], Variant("ADMMB"));
    EXPECT_EQ(check[0].args[1], Variant("06"));
    EXPECT_EQ(check[0].args[2], Variant("DB1"));
    EXPECT_EQ(check[0].args[3], Variant::arrayOf({"RESI01", "DB1"}));

    // With the full mask, the validator is already held and is not fetched again. Com_F2Window is
    // fetched for the first time, so each count is 1, and a successful start-up never beeps.
    broker.ServiceMask = 15;
    EXPECT_TRUE(broker.ConnectServices());
    EXPECT_EQ(host.recorder.callsOf("Com_Validator").size(), 1u);  // not fetched again
    EXPECT_EQ(host.recorder.callsOf("Com_F2Window").size(), 1u);
    EXPECT_EQ(beeps, 0);
}

TEST_F(BrokersTest, EnglishInterfaceTakesTheEnglishProgramName) {
    // With interface code page 437, the name comes from element 9; an "N" in element 7 leaves
    // ProgramFlag false.
    validator.answers["ADMMB/06"] = Variant::arrayOf({"资源主档", "", "", "", "", "", "", "N", "", "Resource master"});
    owner.uiCodePage_ = "437";
    EXPECT_TRUE(broker.ConnectServices());
    EXPECT_EQ(broker.ProgramName, "Resource master");
    EXPECT_FALSE(broker.ProgramFlag);
}

TEST_F(BrokersTest, ShortProgramInfoIsAFailureThatIsLogged) {
    // An answer with only two elements makes ConnectServices return false, beep three times and
    // leave ProgramName empty. It also writes an alert log named after Brokers that gives the
    // element count.
    validator.answers["ADMMB/06"] = Variant::arrayOf({"资源主档", "RESI01R"});
    EXPECT_FALSE(broker.ConnectServices());
    EXPECT_EQ(beeps, 3);
    EXPECT_EQ(broker.ProgramName, "");
    auto log = corvane::test::readFile(nativePath(AlertLogFileName("Brokers")));
    ASSERT_TRUE(log);
    EXPECT_NE(log->find("ConnectServices failed"), std::string::npos) << *log;
    EXPECT_NE(log->find("2 elements"), std::string::npos) << *log;
}

TEST_F(BrokersTest, HostWithoutServicesLeavesThemAbsent) {
    // A host without services still connects successfully, but the services stay empty and
    // LoadSysInfo returns false.
    FakeHost bare;
    broker.HostObject = bare.ref();
    EXPECT_TRUE(broker.ConnectServices());
    EXPECT_TRUE(broker.Validator.isEmpty());
    EXPECT_EQ(broker.ProgramName, "");
    EXPECT_FALSE(broker.LoadSysInfo());
}

TEST_F(BrokersTest, LoadSysInfoTakesTheTwoRowTable) {
    connect();
    // The bounds give rows 0..1 and columns 0..2: row 0 holds names and row 1 holds values.
    // GetSysInfo receives the company id, and an empty result makes LoadSysInfo return false.
    Variant table = Variant::array2(0, 1, 0, 2);
    const char* names[] = {"SYS001", "SYS002", "QVX002"};
    const char* values[] = {"1", "/", "Demo"};
    for (int i = 0; i < 3; ++i) {
        table.at(0, i) = names[i];
        table.at(1, i) = values[i];
    }
    gateway.sysInfo = table;
    EXPECT_TRUE(broker.LoadSysInfo());
    EXPECT_EQ(broker.GetSysValue("SYS002"), "/");
    EXPECT_EQ(broker.GetSysValue("QVX002"), "Demo");
    EXPECT_EQ(gateway.recorder.callsOf("GetSysInfo")[0].args[0], Variant("C1"));
    gateway.sysInfo = Variant();
    EXPECT_FALSE(broker.LoadSysInfo());
}

// ------------------------------------------------ without the host's services

TEST_F(BrokersTest, MissingServicesGiveEmptyResultsAndNeverRaise) {
    // Runs with no host and with a host that has no services. Every wrapper gives its neutral
    // result: an empty string or Variant, false, "unKnow" for the sequence, and the program id
    // itself for GetProgramName.
    for (bool withHost : {false, true}) {
        TBrokers bare(&owner);
        FakeHost serviceless;
        if (withHost) bare.HostObject = serviceless.ref();
        bare.ConnectServices();
        // Preset so that isEmpty proves the wrapper cleared the result and did not merely leave it
        // alone.
        Variant result = "untouched";
        std::string seq;
        EXPECT_EQ(bare.GetMessageText("E", "000001"), "") << withHost;
        bare.CallService("SimpleSQL", Variant::arrayOf({"SELECT 1", "A"}), result);
        EXPECT_TRUE(result.isEmpty());
        EXPECT_FALSE(bare.CheckValue("CMSMB", "01", result, Variant::arrayOf({"F01"})));
        EXPECT_FALSE(bare.QueryData("CMSMB", "01", result, Variant::arrayOf({"F01"})));
        bare.QueryMaxSeq(nullptr, "MPSMB", seq, "20240101", "MB001,");
        EXPECT_EQ(seq, "unKnow");
        result = "untouched";
        bare.LookupData("CMSMB", "01", result, false, false, "F", Variant());
        EXPECT_TRUE(result.isEmpty());
        EXPECT_EQ(bare.GetPhrase("abc"), "");
        EXPECT_EQ(bare.GetCalcValue("1+1"), "");
        result = "untouched";
        bare.ShowCharacters(1, 0, result, 0, "", "");
        EXPECT_TRUE(result.isEmpty());
        EXPECT_EQ(bare.GetProgramName("RESI02"), "RESI02");
        EXPECT_FALSE(bare.LoadSysInfo());
        // Only without a host does ConnectServices fail, and only then does ExecProgram return -1.
        if (!withHost) {
            EXPECT_FALSE(bare.ConnectServices());
            EXPECT_EQ(bare.ExecProgram("RESI02", Variant(), true, result, Variant()), -1);
        }
    }
    EXPECT_EQ(beeps, 0);
}

TEST_F(BrokersTest, MessageWithoutHostShowsAnEmptyText) {
    // Without a host the text is empty, yet the dialog shows " ", because ShowMsg appends a blank
    // to every text, as the later tests also show.
    TBrokers bare(&owner);
    owner.dialogs.queueAnswer(ui::mrOk);
    EXPECT_EQ(bare.ShowMsg("E", "000001", 2, true, 936, {"MB001"}), ui::mrOk);
    EXPECT_EQ(lastDialog().text, " ");
}

// ---------------------------------------------------------------- ShowMsg

TEST_F(BrokersTest, ShowMsgDialogTable) {
    struct Case {
        const char* type;
        ui::MsgDlgType kind;
        unsigned buttons;
        unsigned defaultButton;  // for DefaultButton index 2 (OK)
    };
    using namespace ui;
    // Default index 2 selects OK, so D and T, which have no OK button, get no default button. Each
    // case sets caption "Resources" and charset 134 for code page 936, and gives one non-empty
    // caption per button. afterDialogs counts one call per case, 8 in all.
    const Case cases[] = {
        {"C", MsgDlgType::Warning, mbOK | mbCancel, mbOK},
        {"D", MsgDlgType::Warning, mbYes | mbNo | mbCancel, 0},
        {"E", MsgDlgType::Error, mbOK, mbOK},
        {"I", MsgDlgType::Information, mbOK, mbOK},
        {"Q", MsgDlgType::Confirmation, mbOK | mbCancel, mbOK},
        {"T", MsgDlgType::Error, mbYes | mbNo | mbCancel | mbYesToAll, 0},
        {"W", MsgDlgType::Warning, mbOK | mbCancel, mbOK},
        {"X", MsgDlgType::Custom, mbOK, mbOK},
    };
    for (const Case& c : cases) {
        host.messages[std::string(c.type) + " 000009"] = "text of " + std::string(c.type);
        owner.dialogs.queueAnswer(mrOk);
        broker.ShowMsg(c.type, "000009", 2, true, 936, {});
        const MessageDialogRequest& shown = lastDialog();
        EXPECT_EQ(shown.type, c.kind) << c.type;
        EXPECT_EQ(shown.buttons, c.buttons) << c.type;
        EXPECT_EQ(static_cast<unsigned>(shown.defaultButton), c.defaultButton) << c.type;
        EXPECT_EQ(shown.caption, "Resources");
        EXPECT_EQ(shown.messageType, c.type);
        EXPECT_EQ(shown.messageCode, "000009");
        EXPECT_EQ(shown.fontCharset, 134);
        ASSERT_EQ(shown.buttonCaptions.size(), buttonsInOrder(c.buttons).size());
        for (auto& [button, caption] : shown.buttonCaptions) EXPECT_FALSE(caption.empty());
    }
    EXPECT_EQ(owner.afterDialogs, 8);
}

TEST_F(BrokersTest, ShowMsgFormatsTheHostsTextWithTheArguments) {
    // The host text is fetched once with type and code, %s is filled from the arguments, and one
    // blank is appended.
    host.messages["E 000002"] = "%s已存在,请重新输入!";
    owner.dialogs.queueAnswer(ui::mrOk);
    EXPECT_EQ(broker.ShowMsg("E", "000002", 2, true, 936, {"资源编号"}), ui::mrOk);
    EXPECT_EQ(lastDialog().text, "资源编号已存在,请重新输入! ");
    EXPECT_EQ(lastDialog().buttonCaptions[0].second, ButtonCaption("OK"));
    auto asked = host.recorder.callsOf("GetMessage");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].args, (std::vector<Variant>{"E", "000002"}));
}

TEST_F(BrokersTest, ShowMsgSurvivesBrokenHostTexts) {
    // Nothing is thrown. The %s takes "x", while the lone % signs and the %d with a non-numeric
    // argument stay as literal text.
    host.messages["E 000032"] = "100% %s %d failed %";
    owner.dialogs.queueAnswer(ui::mrOk);
    EXPECT_NO_THROW(broker.ShowMsg("E", "000032", 2, true, 936, {"x", "not a number"}));
    EXPECT_EQ(lastDialog().text, "100% x %d failed % ");
}

TEST_F(BrokersTest, QuestionTypeTShowsTheErrorTextAndAsksToGoOn) {
    // Type T asks the host for the E text, adds " \r\n" and a question line, puts YesToAll last
    // and returns the button pressed.
    host.messages["E 000002"] = "%s已存在";
    owner.dialogs.queueAnswer(ui::mrYesToAll);
    EXPECT_EQ(broker.ShowMsg("T", "000002", 2, true, 936, {"A"}), ui::mrYesToAll);
    EXPECT_EQ(lastDialog().text, "A已存在 \r\n是否继续?");
    EXPECT_EQ(host.recorder.callsOf("GetMessage")[0].args[0], Variant("E"));
    EXPECT_EQ(lastDialog().buttonCaptions.back().first, ui::mbYesToAll);
    EXPECT_EQ(lastDialog().buttonCaptions.back().second, ButtonCaption("YesToAll"));
}

// Only W throws EAbort on an answer other than OK, and only when the fourth argument is true; with
// false it returns mrCancel.
TEST_F(BrokersTest, WarningAnsweredOtherThanOkAbortsSilently) {
    host.messages["W 000004"] = "%s不存在,是否继续?";
    owner.dialogs.queueAnswer(ui::mrOk);
    EXPECT_EQ(broker.ShowMsg("W", "000004", 2, true, 936, {"A"}), ui::mrOk);
    owner.dialogs.queueAnswer(ui::mrCancel);
    EXPECT_THROW(broker.ShowMsg("W", "000004", 2, true, 936, {"A"}), EAbort);
    owner.dialogs.queueAnswer(ui::mrCancel);
    EXPECT_EQ(broker.ShowMsg("W", "000004", 2, false, 936, {"A"}), ui::mrCancel);
    owner.dialogs.queueAnswer(ui::mrCancel);
    EXPECT_EQ(broker.ShowMsg("C", "000001", 2, true, 936, {}), ui::mrCancel);  // only W aborts
}

TEST_F(BrokersTest, DefaultButtonFollowsTheCallersIndex) {
    struct Case {
        const char* type;
        int index;
        unsigned expected;
    };
    // Each index names one fixed button: 0 Yes, 1 No, 3 Cancel, 9 YesToAll. An index whose button
    // is missing from the dialog, or that is out of range (11, -1), gives no default.
    const Case cases[] = {{"D", 0, ui::mbYes}, {"D", 1, ui::mbNo},       {"D", 3, ui::mbCancel},
                          {"E", 3, 0},         {"T", 9, ui::mbYesToAll}, {"E", 11, 0},
                          {"E", -1, 0}};
    for (const Case& c : cases) {
        owner.dialogs.queueAnswer(ui::mrCancel);
        broker.ShowMsg(c.type, "000001", c.index, true, 936, {});
        EXPECT_EQ(static_cast<unsigned>(lastDialog().defaultButton), c.expected) << c.type << c.index;
    }
}

TEST_F(BrokersTest, CodePagesDecideConversionBlanksCaptionsAndFont) {
    const std::string big5Text = utf16ToCodePage(u"資源", CP_BIG5);
    struct Case {
        const char* uiCodePage;
        const char* sysCodePage;
        int mode;
        std::string message;
        std::string text;
        bool captions;
        std::string okCaption;
        int charset;
    };
    // A BIG5 interface converts the text and captions and uses charset 136; every other case keeps
    // 134. Mode 1 turns a BIG5 host text into the interface's characters. Code page 437 gets no
    // button captions.
    const Case cases[] = {
        {"936", "936", 0, "资源%s", "资源A ", true, "确定", 134},
        // four blanks for BIG5 code pages, one before formatting, six for a converting interface
        {"950", "950", 2, "资源%s", big5Text + "A           ", true, utf16ToCodePage(u"確定", CP_BIG5), 136},
        {"936", "950", 4, "资源%s", "资源A           ", true, "确定", 134},
        {"936", "936", 1, big5Text + "%s", "资源A       ", true, "确定", 134},
        {"437", "437", 0, "资源%s", "资源A       ", false, "", 134},
    };
    for (const Case& c : cases) {
        host.messages["E 000001"] = c.message;
        owner.uiCodePage_ = c.uiCodePage;
        owner.sysCodePage_ = c.sysCodePage;
        owner.convertMode = c.mode;
        owner.dialogs.queueAnswer(ui::mrOk);
        broker.ShowMsg("E", "000001", 2, true, 936, {"A"});
        EXPECT_EQ(lastDialog().text, c.text) << c.uiCodePage << "/" << c.mode;
        EXPECT_EQ(lastDialog().buttonCaptions.empty(), !c.captions) << c.uiCodePage;
        if (c.captions) {
            EXPECT_EQ(lastDialog().buttonCaptions[0].second, c.okCaption) << c.mode;
        }
        EXPECT_EQ(lastDialog().fontCharset, c.charset) << c.mode;
    }
}

TEST_F(BrokersTest, OwnersConvertDesignTimeTextsForTheirMode) {
    // A default BrokerOwner returns text unchanged. Mode 2 converts to BIG5, mode 1 converts BIG5
    // back, and mode 4 leaves the text as it is.
    BrokerOwner plain;
    EXPECT_EQ(plain.toUI("资源"), "资源");
    owner.convertMode = 2;
    EXPECT_EQ(owner.toUI("资源"), utf16ToCodePage(u"資源", CP_BIG5));
    owner.convertMode = 1;
    EXPECT_EQ(owner.toUI(utf16ToCodePage(u"資源", CP_BIG5)), "资源");
    owner.convertMode = 4;
    EXPECT_EQ(owner.toUI("资源"), "资源");
}

// ---------------------------------------------------------------- services

TEST_F(BrokersTest, CallServiceSendsTheCompanyAlong) {
    // Every gateway service goes through GETCOUNTER with the service name, the parameters
    // unchanged, and the pair (company, database) added.
    connect();
    gateway.services["SimpleSQL"] = Variant::arrayOf({Variant::arrayOf({1})});
    Variant result;
    broker.CallService("SimpleSQL", Variant::arrayOf({"SELECT 1 FROM $$ADMNH", "A"}), result);
    EXPECT_EQ(result, Variant::arrayOf({Variant::arrayOf({1})}));
    auto calls = gateway.recorder.callsOf("GETCOUNTER");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0], Variant("SimpleSQL"));
    EXPECT_EQ(calls[0].args[1], Variant::arrayOf({"SELECT 1 FROM $$ADMNH", "A"}));
    EXPECT_EQ(calls[0].args[2], Variant::arrayOf({"C1", "DB1"}));
}

// The query doubles quotes in the id ("O'X" becomes 'O''X'). Element 0 is returned, or element 1
// under code page 437. A null result or an empty row falls back to the id itself.
TEST_F(BrokersTest, GetProgramNameQueriesTheProgramMaster) {
    connect();
    gateway.services["SimpleSQL"] = Variant::arrayOf({Variant::arrayOf({"资源主档", "Resources", "", ""})});
    EXPECT_EQ(broker.GetProgramName("RESI01"), "资源主档");
    auto call = gateway.recorder.callsOf("GETCOUNTER").back();
    EXPECT_EQ(call.args[1], Variant::arrayOf({"SELECT MB002,MB011,MB012,MB013 FROM ADMMB WHERE MB001='RESI01'",
                                              "MB002,MB011,MB012,MB013", "DB1", "N"}));
    owner.uiCodePage_ = "437";
    EXPECT_EQ(broker.GetProgramName("RESI01"), "Resources");
    broker.GetProgramName("O'X");
    EXPECT_EQ(gateway.recorder.callsOf("GETCOUNTER").back().args[1][0],
              Variant("SELECT MB002,MB011,MB012,MB013 FROM ADMMB WHERE MB001='O''X'"));
    gateway.services["SimpleSQL"] = Variant::null();
    EXPECT_EQ(broker.GetProgramName("ZZZ01"), "ZZZ01");
    gateway.services["SimpleSQL"] = Variant::arrayOf({Variant::arrayOf({})});
    EXPECT_EQ(broker.GetProgramName("ZZZ01"), "ZZZ01");
}

// ServerData's BaseLimited value is set on the validator first, then CheckValue is sent as (table,
// code, database, keys, empty Variant). QueryData uses its own member, and MPSMB has no answer, so
// it fails.
TEST_F(BrokersTest, ChecksPassTheBaseDataPermissionFirst) {
    connect();
    broker.ServerData.setValue("BaseLimited", "Y;F01");
    validator.answers["CMSMB/01"] = Variant::arrayOf({"Factory one"});
    Variant result;
    EXPECT_TRUE(broker.CheckValue("CMSMB", "01", result, Variant::arrayOf({"F01"})));
    EXPECT_EQ(result, Variant::arrayOf({"Factory one"}));
    ASSERT_EQ(validator.recorder.calls.size(), 2u);
    EXPECT_EQ(validator.recorder.calls[0].member, "BaseLimited");
    EXPECT_EQ(validator.recorder.calls[0].args[0], Variant("Y;F01"));
    EXPECT_EQ(validator.recorder.calls[1].args,
              (std::vector<Variant>{"CMSMB", "01", "DB1", Variant::arrayOf({"F01"}), Variant()}));
    EXPECT_TRUE(broker.QueryData("CMSMB", "01", result, Variant()));
    EXPECT_EQ(validator.recorder.calls.back().member, "QueryData");
    EXPECT_FALSE(broker.CheckValue("MPSMB", "01", result, Variant()));  // the validator says no
}

// A raising BaseLimited property is ignored, but a raising validator call makes CheckValue and
// QueryData return false.
TEST_F(BrokersTest, ValidatorFailuresAreFalse) {
    connect();
    validator.answers["CMSMB/01"] = Variant::arrayOf({"x"});
    validator.baseLimitedRaises = true;
    Variant result;
    EXPECT_TRUE(broker.CheckValue("CMSMB", "01", result, Variant()));  // a failing property is ignored
    validator.raise = true;
    EXPECT_FALSE(broker.CheckValue("CMSMB", "01", result, Variant()));
    EXPECT_FALSE(broker.QueryData("CMSMB", "01", result, Variant()));
}

// The reader is asked for the name before each comma, and one empty value follows. "MB001,MB002,"
// sends R01, 20240101 and "", while "MB001" without a comma sends only "". A false result or a
// raise yields "unKnow".
TEST_F(BrokersTest, QueryMaxSeqSendsOneValuePerCommaAndAnEmptyOne) {
    connect();
    std::map<std::string, std::string> fields = {{"MB001", "R01"}, {"MB002", "20240101"}};
    FieldTextReader reader = [&fields](const std::string& name) { return fields[name]; };
    std::string seq;
    broker.QueryMaxSeq(reader, "MPSMB", seq, "20240101", "MB001,MB002,");
    EXPECT_EQ(seq, "0005");
    auto call = validator.recorder.callsOf("QueryMaxSeq").back();
    EXPECT_EQ(call.args[0], Variant("MPSMB"));
    EXPECT_EQ(call.args[1], Variant("MB001,MB002,"));
    EXPECT_EQ(call.args[2], Variant::arrayOf({"R01", "20240101", ""}));
    EXPECT_EQ(call.args[3], Variant("20240101"));
    EXPECT_EQ(call.args[4], Variant("RESI01"));
    EXPECT_EQ(call.args[5], Variant("DB1"));

    validator.maxSeqResult = false;
    broker.QueryMaxSeq(reader, "MPSMB", seq, "20240101", "MB001");
    EXPECT_EQ(seq, "unKnow");
    EXPECT_EQ(validator.recorder.callsOf("QueryMaxSeq").back().args[2], Variant::arrayOf({""}));
    validator.maxSeqResult = true;
    validator.raise = true;
    broker.QueryMaxSeq(reader, "MPSMB", seq, "20240101", "MB001,");
    EXPECT_EQ(seq, "unKnow");
}

// The request is one array of bounds 0..18. BaseLimited "Y" lands at element 14, the host at 17
// and the user at 18. With rights {35,32}, elements 15 and 16 are both true; with {34}, 15 turns
// false while 16 stays true.
TEST_F(BrokersTest, LookupDataSendsTheNineteenElementRequest) {
    connect();
    broker.ServerData.setValue("BaseLimited", "Y");
    owner.rights = {35, 32};
    Variant rows;
    broker.LookupData("CMSMB", "01", rows, true, false, "F0", Variant::arrayOf({"p"}));
    EXPECT_EQ(rows, lookup.rows);
    auto call = lookup.recorder.callsOf("F2GetData");
    ASSERT_EQ(call.size(), 1u);
    const Variant& a = call[0].args[0];
    ASSERT_EQ(a.lowBound(), 0);
    ASSERT_EQ(a.highBound(), 18);
    const Variant expected[] = {"CMSMB", "01",      Variant::arrayOf({"p"}),
                                false,   "F0",      "C1",
                                "DB1",   0x77,      1,
                                true,    Variant(), "",
                                "",      "",        "Y",
                                true,    true,      host.ref(),
                                "QV"};
    for (int i = 0; i <= 18; ++i) EXPECT_EQ(a[i], expected[i]) << "element " << i;

    owner.rights = {34};
    broker.LookupData("CMSMB", "01", rows, false, true, "", Variant());
    Variant b = lookup.recorder.callsOf("F2GetData").back().args[0];
    EXPECT_EQ(b[15], Variant(false));
    EXPECT_EQ(b[16], Variant(true));
}

// While owner.f2 is 1, the broker hands the owner a 14-element open request and empties rows. At
// 2, rows take the owner's returned value. Either way the lookup window is never called.
TEST_F(BrokersTest, LookupDataDuringTheLookupControlExchange) {
    connect();
    broker.ServerData.setValue("BaseLimited", "N");
    Variant rows = "untouched";
    owner.f2 = 1;
    broker.LookupData("CMSMB", "01", rows, false, false, "F", Variant::arrayOf({"p"}));
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_EQ(owner.lookupOpenParams, Variant::arrayOf({"CMSMB", "01", Variant::arrayOf({"p"}), 1, "F", "DB1",
                                                        Variant(), "", "", "", "N", "", "", "9"}));
    owner.f2 = 2;
    owner.returned = Variant::arrayOf({Variant::arrayOf({"F02"})});
    broker.LookupData("CMSMB", "01", rows, false, false, "F", Variant());
    EXPECT_EQ(rows, owner.returned);
    EXPECT_TRUE(lookup.recorder.calls.empty());
}

TEST_F(BrokersTest, PhraseCalculatorAndCharacters) {
    connect();
    // GetPhrase2 gets user, company, the same 0x77 value as elsewhere, and the text; a status of
    // -1 gives "". A raising calculator shows message E 000032 with a fixed argument and returns
    // "".
    EXPECT_EQ(broker.GetPhrase("abc"), "abc phrase");
    EXPECT_EQ(lookup.recorder.callsOf("GetPhrase2")[0].args, (std::vector<Variant>{"QV", "C1", 0x77, "abc"}));
    lookup.phraseStatus = -1;
    EXPECT_EQ(broker.GetPhrase("abc"), "");

    EXPECT_EQ(broker.GetCalcValue("85/2"), "42.5");
    lookup.calcRaises = true;
    host.messages["E 000032"] = "%s";
    owner.dialogs.queueAnswer(ui::mrOk);
    EXPECT_EQ(broker.GetCalcValue("85/2"), "");
    EXPECT_EQ(lastDialog().text, "请更新F2WindowC.dll ");

    Variant result;
    // Empty user and company fall back to the broker's own, and 0 is sent as "119", the decimal of
    // 0x77. Explicit values such as U2, C2 and 500 pass through.
    broker.ShowCharacters(3, 1, result, 0, "", "");
    EXPECT_EQ(result, Variant("chars"));
    EXPECT_EQ(lookup.recorder.callsOf("ShowCharaters")[0].args, (std::vector<Variant>{"QV", "C1", 3, 1, "119"}));
    broker.ShowCharacters(3, 1, result, 500, "U2", "C2");
    EXPECT_EQ(lookup.recorder.callsOf("ShowCharaters")[1].args, (std::vector<Variant>{"U2", "C2", 3, 1, "500"}));
}

TEST_F(BrokersTest, ExecProgramAsksTheHostAndShowsFailures) {
    connect();
    gateway.services["SimpleSQL"] = Variant::arrayOf({Variant::arrayOf({"工单维护", "", "", ""})});
    host.messages["E 000032"] = "%s";
    Variant result;
    // On success, ExecWork gets (user, company, program, 0x77), the parameters, and {0,4,empty} in
    // place of an empty Variant. It returns 0 and shows no dialog.
    EXPECT_EQ(broker.ExecProgram("MOCI02", "P", true, result, Variant()), 0);
    EXPECT_EQ(result, Variant("opened"));
    auto call = host.recorder.callsOf("ExecWork").back();
    EXPECT_EQ(call.args[0], Variant::arrayOf({"QV", "C1", "MOCI02", 0x77}));
    EXPECT_EQ(call.args[1], Variant("P"));
    EXPECT_EQ(call.args[2], Variant::arrayOf({0, 4, Variant()}));
    EXPECT_EQ(call.args[3], Variant(2));
    EXPECT_TRUE(owner.dialogs.dialogs().empty());

    struct Case {
        std::int64_t status;
        std::string text;
    };
    const Case cases[] = {
        {-1, "[工单维护]作业程序文档不存在! "},
        {-5, "[工单维护]作业程序无运行作业权限! "},
        {-7, "[工单维护]作业程序发生不可预知的错误! "},
        {-9, " "},
    };
    // Statuses -1, -5 and -7 show E 000032 with the program name in brackets before a fixed text;
    // -9 has no text and shows only the appended blank. The status is returned unchanged.
    for (const Case& c : cases) {
        host.execStatus = c.status;
        owner.dialogs.queueAnswer(ui::mrOk);
        EXPECT_EQ(broker.ExecProgram("MOCI02", Variant(), true, result, Variant::arrayOf({1, 0, Variant()})), c.status);
        EXPECT_EQ(lastDialog().messageCode, "000032");
        EXPECT_EQ(lastDialog().text, c.text) << c.status;
    }
    std::size_t shown = owner.dialogs.dialogs().size();
    // With the third argument false, a failure shows no dialog.
    broker.ExecProgram("MOCI02", Variant(), false, result, Variant());
    EXPECT_EQ(owner.dialogs.dialogs().size(), shown);
}

}  // namespace
}  // namespace corvane::host
