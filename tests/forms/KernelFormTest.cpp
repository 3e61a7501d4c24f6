// The kernel program window driven by the real controller against a fake
// host and a fake application server: start-up in the Overview's order,
// rights, messages of a refused login, the function keys, lookups and the
// lookup-control exchange, and the start outside the host.

#include <gtest/gtest.h>

#include "forms/RadicalCF.h"
#include "host/DLLFunc.h"
#include "host/DLLMTCtrller.h"
#include "host/HostContract.h"
#include "platform/com/ProgIdRegistry.h"
#include "platform/core/CodePage.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/data/DataModuleFixture.h"

namespace corvane::forms {

using db::ClientDataSet;
using db::DataSetState;
using db::Field;

namespace {

using namespace host::doubles;

// The program file the process seems to run as.
std::string runningAs = "/opt/tessaro/CorvaneWorkCenter";
// Runs as the form prepares itself, before it logs in: the controller has
// pointed the module's server objects at the profile's server by then,
// and the test's server takes their place again.
std::function<void()> beforeLogin;

// A program window on the resource module: the number and factory edits,
// a tool bar, and a record of the hooks as they run.
class ProbeForm : public TfrmRadical {
public:
    // Names the form, creates the resource module as its data module and binds edMB001 and edMB003
    // to its dsMain.
    ProbeForm() {
        setName("frmProbe");
        setDataModule(&create<test::ResourceModule>());
        for (const char* field : {"MB001", "MB003"}) {
            auto& edit = create<ui::DBEdit>();
            edit.setName(std::string("ed") + field);
            edit.setParent(this);
            edit.setDataSource(&module().dsMain);
            edit.setDataField(field);
        }
    }
    // The cast is valid only because the constructor installed a ResourceModule.
    test::ResourceModule& module() { return static_cast<test::ResourceModule&>(*dataModule()); }
    Field& field(const char* name) { return module().cdsMain.fieldByName(name); }
    std::vector<std::string> hooks;

    // Becomes Broker.ProgramId once started.
    void GetProgramId(std::string& id) const override { id = "RESI01"; }
    // The base runs first, then the hook is recorded, then beforeLogin, so the test's server
    // objects are in place before LoadRights logs in.
    void PrepareForm() override {
        TfrmRadical::PrepareForm();
        hooks.push_back("PrepareForm");
        if (beforeLogin) beforeLogin();
    }
    void LoadRights() override {
        // Recorded before the base call, so the entry remains even when the login is refused and
        // InitializeView never runs.
        hooks.push_back("LoadRights");
        TfrmRadical::LoadRights();
    }
    void InitializeView() override { hooks.push_back("InitializeView"); }
    // F2 on the factory opens the factory lookup, as the resource program does.
    void HandleF2Key(int& key, ui::Control* control) override {
        // control may be null when F2 comes without focus, hence the check before its field is
        // read.
        TfrmRadical::HandleF2Key(key, control);
        if (control && control->field() == &field("MB003")) LookupField(field("MB003"), "CMSMB", Variant(), "01");
    }

protected:
    // Reads the global, so each fixture chooses the program path the form believes it runs as.
    std::string runningProgramName() const override { return runningAs; }
};

// Installed as host::frmRadicalClass so that the controller builds a ProbeForm.
ui::ComponentPtr<host::ControlledForm> newProbeForm() { return ui::makeComponent<ProbeForm>(); }

class KernelForm : public ::testing::Test {
protected:
    void SetUp() override {
        // Restored here because the StandAlone tests change it.
        runningAs = "/opt/tessaro/CorvaneWorkCenter";
        beforeLogin = [this] { server.registerObjects(); };
        // The form class is a global shared by every test, so it is saved here and restored in
        // TearDown.
        savedFormClass = host::frmRadicalClass;
        host::frmRadicalClass = &newProbeForm;
        controller.reset(GetController());
        controller->HostObject = services.host.ref();
        controller->OnHostEvent = [this](std::int32_t code, host::TDLLBaseController&) { events.push_back(code); };
        controller->SetDialogService(&dialogs);
        // The program definition: its first element is the caption's title, and RES reappears in
        // the help calls.
        services.validator.answers["ADMMB/06"] = Variant::arrayOf(
            {"资源资料维护", "RESI01R", "RES", "I", "8.0", "RESI01C.so", "生产排程", "N", "", "Resources"});
        // Settings as a 2-by-3 array of names and values: SYS001 gives DateFormatType 2, SYS002
        // the separator -, and QVX002 the bracketed part of the caption.
        Variant settings = Variant::array2(0, 1, 0, 2);
        settings.at(0, 0) = "QVX002";
        settings.at(1, 0) = "科华精密";
        settings.at(0, 1) = "SYS001";
        settings.at(1, 1) = "2";
        settings.at(0, 2) = "SYS002";
        settings.at(1, 2) = "-";
        services.gateway.sysInfo = settings;
        // Records each help call's arguments so tests can read them back.
        services.host.object->addMethod("CallHelp", [this](com::Args args) {
            services.host.recorder.record("CallHelp", args);
            return Variant();
        });
        services.host.messages["E 000004"] = "no rights %s";
        services.host.messages["E 000032"] = "%s";
        services.host.messages["E 000038"] = "parameters %s";
    }
    // Destroys the controller before clearing the globals it may still use, then checks that no
    // unscripted dialog appeared.
    void TearDown() override {
        controller.reset();
        beforeLogin = nullptr;
        host::frmRadicalClass = savedFormClass;
        EXPECT_TRUE(dialogs.unexpected().empty());
    }
    // Valid only after execute has made the controller create its form.
    ProbeForm& form() const { return static_cast<ProbeForm&>(*static_cast<host::TDLLMTCtrller&>(*controller).form()); }
    // Execute returns 0 when the window starts and -1 when the login is refused; the default
    // five-element array is what StartParametersWithoutTheFifthElement shortens.
    std::int32_t execute(Variant params = Variant::arrayOf({"DS", "DEMO", "DEMO", 0, ""})) {
        return controller->Execute(params);
    }
    // Type, code and text in one string, so a whole dialog sequence compares at once.
    std::vector<std::string> messages() const {
        std::vector<std::string> codes;
        for (const auto& record : dialogs.dialogs())
            codes.push_back(record.request.messageType + " " + record.request.messageCode + " " + record.request.text);
        return codes;
    }

    test::LocalInstallation installation;
    test::FakeAppServer server;
    test::BrokerWithServices services;
    ui::ScriptedDialogService dialogs;
    std::unique_ptr<host::TDLLBaseController> controller;
    std::vector<std::int32_t> events;
    host::FormClass savedFormClass = nullptr;
};

// POWER_DATA of the fake server's third entry supplies the rights decoded below.
TEST_F(KernelForm, StartsUpInOrderAndDecodesTheRights) {
    server.svrData[2] = "POWER_DATA=,Y,,NYYNNYRY,,";
    ASSERT_EQ(execute(), 0);
    ProbeForm& f = form();
    // A successful start raises exactly one host event.
    EXPECT_EQ(events, (std::vector<std::int32_t>{256}));
    EXPECT_EQ(f.hooks, (std::vector<std::string>{"PrepareForm", "LoadRights", "InitializeView"}));
    EXPECT_EQ(f.Broker.ProgramId, "RESI01");
    EXPECT_EQ(f.Broker.UserGroup, "ADMIN");
    EXPECT_EQ(f.DateFormatType, 2);
    EXPECT_EQ(f.module().DateFormatType, 2);
    EXPECT_EQ(f.module().DateSeparator, "-");
    EXPECT_TRUE(f.module().cdsMain.active());
    EXPECT_EQ(f.caption(), "资源资料维护[科华精密]");
    std::vector<int> granted;
    for (int e = 0; e < 64; ++e)
        if (f.Rights.has(e)) granted.push_back(e);
    std::vector<int> expected{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 30, 33, 34, 37, 38, 39, 42};
    EXPECT_EQ(granted, expected);
    std::vector<std::string> out;
    EXPECT_TRUE(controller->ScriptCommand("rights", "", out));
    // The rights command writes consecutive rights as ranges: 0..14 and 37..39.
    EXPECT_EQ(out, (std::vector<std::string>{"RIGHTS 0..14 30 33 34 37..39 42"}));
    EXPECT_TRUE(messages().empty());
}

// Any program may host the module (a benchmark, a test harness): a window
// the controller creates is hosted whatever the program is called, starts
// once with the host's parameters and does not look for a host of its own.
TEST_F(KernelForm, IsHostedInAProgramOfAnyName) {
    // A program path unlike the default still leaves the form hosted.
    runningAs = "/usr/bin/bench_resi01";
    ASSERT_EQ(execute(), 0);
    ProbeForm& f = form();
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(f.CloseOnPaint);
    EXPECT_TRUE(f.IsHosted());
    EXPECT_EQ(f.ModulePath, host::moduleFileName());
    EXPECT_EQ(f.Broker.UserId, "DS");
    EXPECT_EQ(f.hooks, (std::vector<std::string>{"PrepareForm", "LoadRights", "InitializeView"}));
}

// Login answer 5 is refused; the queued answer dismisses the one message.
TEST_F(KernelForm, ARefusedLoginGrantsNothingAndSaysWhy) {
    server.loginAnswer = 5;
    dialogs.queueAnswer(1);
    // The window does not start: the host is told so and shows nothing.
    ASSERT_EQ(execute(), -1);
    EXPECT_EQ(messages(), (std::vector<std::string>{"E 000004 no rights  "}));
    for (int e = 0; e < 64; ++e) EXPECT_FALSE(form().Rights.has(e)) << e;
    EXPECT_FALSE(form().module().cdsMain.active());
    // LoadRights ran but InitializeView did not, and the caption stays empty.
    EXPECT_EQ(form().hooks, (std::vector<std::string>{"PrepareForm", "LoadRights"}));
    EXPECT_EQ(form().caption(), "");
    std::vector<std::string> out;
    controller->ScriptCommand("login", "", out);
    EXPECT_EQ(out, (std::vector<std::string>{"LOGIN 5"}));
}

// Answer 2 uses message 000032, whose text carries the reason.
TEST_F(KernelForm, OtherRefusalsNameTheirReason) {
    server.loginAnswer = 2;
    dialogs.queueAnswer(1);
    ASSERT_EQ(execute(), -1);
    ASSERT_EQ(dialogs.dialogs().size(), 1u);
    EXPECT_EQ(dialogs.dialogs()[0].request.messageCode, "000032");
    EXPECT_NE(dialogs.dialogs()[0].request.text.find("用户已停用"), std::string::npos);
}

// An empty POWER_DATA shows message 000004 yet the window still starts; right 15, outside the
// decoded set in the first test, remains while 37 is gone.
TEST_F(KernelForm, NoRightsDataLeavesNoProgramRights) {
    server.svrData[2] = "POWER_DATA=";
    dialogs.queueAnswer(1);
    ASSERT_EQ(execute(), 0);
    EXPECT_EQ(messages(), (std::vector<std::string>{"E 000004 no rights  "}));
    EXPECT_FALSE(form().Rights.has(37));
    EXPECT_TRUE(form().Rights.has(15));
}

// The message is shown and Execute still returns 0; the second event appears only after
// ProcessMessages delivers the posted close.
TEST_F(KernelForm, StartParametersWithoutTheFifthElementCloseTheWindow) {
    dialogs.queueAnswer(1);
    ASSERT_EQ(execute(Variant::arrayOf({"DS", "DEMO", "DEMO", 0})), 0);
    EXPECT_EQ(messages(), (std::vector<std::string>{"E 000038 parameters  "}));
    controller->ProcessMessages();
    EXPECT_EQ(events, (std::vector<std::int32_t>{256, 320}));
}

// F1 on edMB003 and F1 without focus send different help contexts under RES.
TEST_F(KernelForm, HelpOnTheFocusedField) {
    ASSERT_EQ(execute(), 0);
    ProbeForm& f = form();
    f.show();
    auto* edit = static_cast<ui::Control*>(f.findComponent("edMB003"));
    f.setActiveControl(edit);
    f.dispatchKeyDown(ui::VK_F1, 0);
    f.setActiveControl(nullptr);
    f.dispatchKeyDown(ui::VK_F1, 0);
    auto calls = services.host.recorder.callsOf("CallHelp");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args[0], Variant::arrayOf({"RES", "11011003"}));
    EXPECT_EQ(calls[1].args[0], Variant::arrayOf({"RES", "11010000"}));
}

// One chosen row writes its first column into MB003; the request carries CMSMB and 01 from
// HandleF2Key and the user id DS from the start parameters.
TEST_F(KernelForm, F2WritesTheChosenRowsIntoTheField) {
    ASSERT_EQ(execute(), 0);
    ProbeForm& f = form();
    f.show();
    ClientDataSet& cds = f.module().cdsMain;
    cds.append();
    f.setActiveControl(static_cast<ui::Control*>(f.findComponent("edMB003")));
    services.lookupWindow.rows = Variant::arrayOf({Variant::arrayOf({"F02", "第二工厂"})});
    f.dispatchKeyDown(ui::VK_F2, 0);
    EXPECT_EQ(f.field("MB003").asString(), "F02");
    const Variant request = services.lookupWindow.recorder.callsOf("F2GetData").back().args[0];
    EXPECT_EQ(request[0], Variant("CMSMB"));
    EXPECT_EQ(request[1], Variant("01"));
    EXPECT_EQ(request[18], Variant("DS"));

    // Several rows become several records: the first is posted, the last is being added.
    services.lookupWindow.rows = Variant::arrayOf({Variant::arrayOf({"F01"}), Variant::arrayOf({"F03"})});
    f.dispatchKeyDown(ui::VK_F2, 0);
    // Insert state with one change: the first row was posted and the second is being added.
    EXPECT_EQ(cds.state(), DataSetState::Insert);
    EXPECT_EQ(f.field("MB003").asString(), "F03");
    EXPECT_EQ(cds.changeCount(), 1);
    cds.cancel();
}

// GetBaseClassParam fills 14 open parameters without opening the lookup window; SetReturn then
// writes the first column of the first row into the field.
TEST_F(KernelForm, TheLookupControlExchange) {
    ASSERT_EQ(execute(), 0);
    ProbeForm& f = form();
    f.show();
    f.module().cdsMain.append();
    auto* edit = static_cast<ui::Control*>(f.findComponent("edMB003"));
    LookupControlParams params;
    f.GetBaseClassParam(edit, params);
    EXPECT_EQ(f.F2State, f2Normal);
    ASSERT_TRUE(params.openParams.isArray());
    EXPECT_EQ(params.openParams.length(), 14);
    EXPECT_EQ(params.openParams[0], Variant("CMSMB"));
    EXPECT_EQ(params.openParams[13], Variant("9"));
    EXPECT_TRUE(services.lookupWindow.recorder.callsOf("F2GetData").empty());  // no window opened
    EXPECT_EQ(params.title, f.caption());

    f.SetReturn(edit, Variant::arrayOf({Variant::arrayOf({"F03", "外协加工厂"})}));
    EXPECT_EQ(f.F2State, f2Normal);
    EXPECT_EQ(f.field("MB003").asString(), "F03");
    f.module().cdsMain.cancel();
}

// Freeing the form adds two further host events after the start event.
TEST_F(KernelForm, ClosingDropsTheServerConnections) {
    ASSERT_EQ(execute(), 0);
    ASSERT_TRUE(form().module().MIDAS.connected());
    controller->FreeForm(false);
    EXPECT_EQ(events, (std::vector<std::int32_t>{256, 320, 304}));
}

// A directory of either separator style and any letter case still yield RESI01; ABC.dll and a name
// without extension yield an empty id.
TEST(KernelFormIds, ProgramIdsOfModuleFiles) {
    EXPECT_EQ(programIdOfModule("/opt/x/RESI01C.so"), "RESI01");
    EXPECT_EQ(programIdOfModule("C:\\Tessaro\\resi01c.dll"), "RESI01");
    EXPECT_EQ(programIdOfModule("ABC.dll"), "");
    EXPECT_EQ(programIdOfModule("RESI01C"), "");
}

// ------------------------------------------------------ outside the host

struct StandAlone : ::testing::Test {
    test::LocalInstallation installation;
    test::FakeAppServer server;
    test::BrokerWithServices services;
    ui::ScriptedDialogService dialogs;
    ui::Application application;
    void SetUp() override {
        runningAs = "/usr/bin/tests_forms";
        application.setDialogService(&dialogs);
        services.validator.answers["ADMMB/06"] = Variant::arrayOf({"资源资料维护", "", "", "", "", "", "", "N"});
    }
    void TearDown() override {
        runningAs = "/opt/tessaro/CorvaneWorkCenter";
        com::ProgIdRegistry::instance().unregister(host::kHostProgId);
    }
};

// The form creates the host object through the registered factory and calls Connect on it exactly
// once; ModulePath is the base name of the program path.
TEST_F(StandAlone, StartsItselfWithTheHostObjectItCreates) {
    int connects = 0;
    services.host.object->addMethod("Connect", [&connects](com::Args) {
        ++connects;
        return Variant();
    });
    DispatchRef hostObject = services.host.object;
    com::ProgIdRegistry::instance().registerFactory(host::kHostProgId, [hostObject] { return hostObject; });
    auto form = ui::makeComponent<ProbeForm>();
    application.adoptForm(*form);
    EXPECT_EQ(connects, 1);
    EXPECT_FALSE(form->CloseOnPaint);
    EXPECT_EQ(form->ModulePath, "tests_forms");
    // The program it runs as is no library: it stays stand-alone.
    EXPECT_FALSE(form->IsHosted());
    EXPECT_TRUE(form->StartExtra.isArray());
    EXPECT_EQ(form->Broker.UserId, "QV");
    EXPECT_EQ(form->Broker.CompanyId, "PRTest65");
    EXPECT_TRUE(form->module().cdsMain.active());
}

// A refused login sets CloseOnPaint instead of closing at once, and the data set stays closed.
TEST_F(StandAlone, ARefusedLoginClosesTheWindowAtItsFirstPaint) {
    server.loginAnswer = 5;
    services.host.messages["E 000004"] = "no rights %s";
    services.host.object->addMethod("Connect", [](com::Args) { return Variant(); });
    dialogs.queueAnswer(1);
    DispatchRef hostObject = services.host.object;
    com::ProgIdRegistry::instance().registerFactory(host::kHostProgId, [hostObject] { return hostObject; });
    auto form = ui::makeComponent<ProbeForm>();
    application.adoptForm(*form);
    EXPECT_TRUE(form->CloseOnPaint);
    EXPECT_FALSE(form->module().cdsMain.active());
    ASSERT_EQ(dialogs.dialogs().size(), 1u);
    EXPECT_EQ(dialogs.dialogs()[0].request.messageCode, "000004") << dialogs.dialogs()[0].request.text;
}

// No factory is registered, so the one dialog is an error and the window closes at its first
// paint.
TEST_F(StandAlone, WithoutAHostItSaysSoAndClosesAtItsFirstPaint) {
    dialogs.queueAnswer(1);
    auto form = ui::makeComponent<ProbeForm>();
    application.adoptForm(*form);
    EXPECT_TRUE(form->CloseOnPaint);
    ASSERT_EQ(dialogs.dialogs().size(), 1u);
    EXPECT_EQ(dialogs.dialogs()[0].request.caption, "Error!!");
    EXPECT_EQ(dialogs.dialogs()[0].request.type, ui::MsgDlgType::Error);
}

}  // namespace
}  // namespace corvane::forms
