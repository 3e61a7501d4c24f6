// The single-table maintenance window driven by the real controller
// against a fake host and a fake application server: what the login's
// extra control rights and the rights on field groups do to its controls,
// the attachment clean-up of a deleted record, and its required fields.
// Its states, confirmations and run modes are script tests
// (tests/scripts/single_*.test).

#include <gtest/gtest.h>

#include "forms/SingleCF.h"
#include "host/DLLFunc.h"
#include "host/DLLMTCtrller.h"
#include "platform/core/CodePage.h"
#include "platform/ui/StdCtrls.h"
#include "tests/data/DataModuleFixture.h"

namespace corvane::forms {

using db::ClientDataSet;
using db::Field;

namespace {

using namespace host::doubles;

// Hook run at the end of ProbeSingle::PrepareForm, after the guarded field groups are set. The
// fixture points it at server.registerObjects(). TearDown resets it, so no later form can call a
// lambda that captured a destroyed fixture.
std::function<void()> beforeLogin;

// Data module whose main dataset reads through provider pvdMain and takes its fields from the
// columns of test resource table 0. The fields must exist before ProbeSingle binds its edits to
// MB001, MB004 and MB005 by name.
class SingleResourceModule : public data::TdmSingle {
public:
    SingleResourceModule() {
        cdsMain.setProviderName("pvdMain");
        for (const ColumnDef& column : test::resourceTable(0).columns)
            cdsMain.addField(column.name, column.type, column.size);
    }
};

// A single-table window with edits of the number and both capacities; the
// maximum capacity is guarded by elements 32/34, the normal one by 33/35.
class ProbeSingle : public TfrmSingle {
public:
    // Creates one DBEdit per field, named "ed" plus the field name, on tab sheet tbsHead1 and
    // bound to dsMain. The tests reach these edits by name through control().
    ProbeSingle() {
        setName("frmProbeSingle");
        setDataModule(&create<SingleResourceModule>());
        for (const char* field : {"MB001", "MB004", "MB005"}) {
            auto& edit = create<ui::DBEdit>();
            edit.setName(std::string("ed") + field);
            edit.setParent(&tbsHead1);
            edit.setDataSource(&singleModule()->dsMain);
            edit.setDataField(field);
        }
    }
    // Looks a control up by the name given in the constructor, for example "edMB004", and casts
    // the result without checking it.
    ui::Control& control(const char* name) { return *static_cast<ui::Control*>(findComponent(name)); }
    // RESI01 is the key behind the ADMMB/06 validator answer used in SetUp, and the Parent value
    // that appears in the attachment delete statement.
    void GetProgramId(std::string& id) const override { id = "RESI01"; }
    // Runs the base preparation first, then sets guarded group A to MB004 and group B to MB005 in
    // "dataset:field" form. These are the groups that rights characters 7 and 8 act on.
    void PrepareForm() override {
        TfrmSingle::PrepareForm();
        GuardedFieldsA = "cdsMain:MB004";
        GuardedFieldsB = "cdsMain:MB005";
        if (beforeLogin) beforeLogin();
    }

protected:
    // Gives a fixed path for the running program, so the result does not depend on where the test
    // binary lives.
    std::string runningProgramName() const override { return "/opt/tessaro/CorvaneWorkCenter"; }
};

// Installed as host::frmRadicalClass, so the controller builds a ProbeSingle whenever it creates
// its form.
ui::ComponentPtr<host::ControlledForm> newProbeSingle() { return ui::makeComponent<ProbeSingle>(); }

class SingleForm : public ::testing::Test {
protected:
    // The previous form class is saved and the probe factory installed before the controller is
    // created. The validator's ten-element ADMMB/06 answer provides the program info, and host
    // message C 000001 is the text of the delete confirmation.
    void SetUp() override {
        beforeLogin = [this] { server.registerObjects(); };
        savedFormClass = host::frmRadicalClass;
        host::frmRadicalClass = &newProbeSingle;
        controller.reset(GetController());
        controller->HostObject = services.host.ref();
        controller->SetDialogService(&dialogs);
        services.validator.answers["ADMMB/06"] = Variant::arrayOf(
            {"资源资料维护", "RESI01R", "RES", "I", "8.0", "RESI01C.so", "生产排程", "N", "", "Resources"});
        services.host.messages["C 000001"] = "delete?";
    }
    // The controller is released first, so its form is destroyed while the hook and the factory
    // are still in place; only then are both restored.
    void TearDown() override {
        controller.reset();
        beforeLogin = nullptr;
        host::frmRadicalClass = savedFormClass;
        EXPECT_TRUE(dialogs.unexpected().empty());
    }
    // Downcasts the controller to reach its form, then casts that form to ProbeSingle. This is
    // only meaningful after start() has run Execute.
    ProbeSingle& form() const {
        return static_cast<ProbeSingle&>(*static_cast<host::TDLLMTCtrller&>(*controller).form());
    }
    // POWER_DATA and EX_POWER go into server data slots 2 and 3 before Execute logs in, and
    // Execute must return 0. With an empty exPower, no control-level restrictions apply.
    void start(const std::string& powerData, const std::string& exPower = "") {
        server.svrData[2] = "POWER_DATA=" + powerData;
        server.svrData[3] = "EX_POWER=" + exPower;
        ASSERT_EQ(controller->Execute(Variant::arrayOf({"DS", "DEMO", "DEMO", 0, ""})), 0);
    }

    test::LocalInstallation installation;
    test::FakeAppServer server;
    test::BrokerWithServices services;
    ui::ScriptedDialogService dialogs;
    std::unique_ptr<host::TDLLBaseController> controller;
    host::FormClass savedFormClass = nullptr;
};

// Field 3 of POWER_DATA: char 2..6 elements 38 (edit) .. 42 (print),
// char 7 32/34, char 8 33/35, char 9 36 (add).
constexpr const char* kAllButEdit = ",Y,N,NNYYYYYYY,YYYYYYY,YYYYYYY";

// In kAllButEdit, character 2 of the rights field is N, so edit is not allowed. EX_POWER entries
// can only disable controls: btnEdit=Y leaves btnEdit off, miAdd=N turns off the menu item while
// btnAdd stays on, and an unknown control name is ignored.
TEST_F(SingleForm, ExtraControlRightsOnlyTakeAway) {
    start(kAllButEdit, "btnQuery=N;btnEdit=Y;miAdd=N;noSuchControl=N");
    ProbeSingle& f = form();
    EXPECT_FALSE(f.btnQuery.enabled());
    EXPECT_FALSE(f.btnEdit.enabled()) << "Y must not enable what the rights do not allow";
    EXPECT_FALSE(f.miAdd.enabled());
    EXPECT_TRUE(f.btnAdd.enabled());
    EXPECT_TRUE(f.btnDelete.enabled());
    // They hold in every state.
    ASSERT_TRUE(f.AddRecord(true));
    // btnQuery stays disabled in the add state and again after cancelling back to browse, so the
    // restrictions survive every state change.
    EXPECT_FALSE(f.btnQuery.enabled());
    EXPECT_TRUE(f.btnOK.enabled());
    ASSERT_TRUE(f.CancelRecord(false));
    EXPECT_FALSE(f.btnQuery.enabled());
    EXPECT_FALSE(f.miAdd.enabled());
}

TEST_F(SingleForm, RightsOnFieldGroupsMakeFieldsReadOnlyOrTakeThemAway) {
    // char 7 "R": element 34 (read only); char 8 "N": neither 33 nor 35.
    start(",Y,N,NYYYYYRNY,YYYYYYY,YYYYYYY");
    // Rights characters 7 to 9 in the string above are R, N and Y. R makes the MB004 field
    // read-only, and its edit read-only and out of the tab order. N hides the MB005 field and also
    // disables and unbinds its edit, leaving an empty dataField. MB001 belongs to no group and
    // stays editable.
    ProbeSingle& f = form();
    Field& maximum = f.singleModule()->cdsMain.fieldByName("MB004");
    Field& normal = f.singleModule()->cdsMain.fieldByName("MB005");
    EXPECT_TRUE(maximum.readOnly());
    EXPECT_TRUE(f.control("edMB004").readOnly());
    EXPECT_FALSE(f.control("edMB004").tabStop());
    EXPECT_FALSE(normal.visible());
    EXPECT_FALSE(f.control("edMB005").enabled());
    EXPECT_EQ(f.control("edMB005").dataField(), "");
    EXPECT_FALSE(f.control("edMB001").readOnly());
}

TEST_F(SingleForm, DeletingARecordDeletesTheAttachmentsOfItsKeyOnly) {
    // The key of row 0 holds a single quote, so the delete statement must double it.
    server.providers->table("pvdMain").rows[0][0] = Variant(utf8ToUtf16("A'B"));
    start(",Y,N,NYYYYYYYY,YYYYYYY,YYYYYYY");
    ProbeSingle& f = form();
    ClientDataSet& cds = f.singleModule()->cdsMain;
    cds.first();
    ASSERT_EQ(cds.fieldByName("MB001").asString(), "A'B");
    ASSERT_TRUE(f.DeleteRecord(false));
    // The last TransactionSQL call sent through GETCOUNTER is kept, and element [0][0] of its
    // argument is the first statement. The KeyValues check includes the blank after the closing
    // quote. One row leaves the provider's table, which ends with 29 rows.
    auto calls = services.gateway.recorder.callsOf("GETCOUNTER");
    const Variant* statement = nullptr;
    for (const auto& call : calls)
        if (call.args[0] == Variant("TransactionSQL")) statement = &call.args[1];
    ASSERT_NE(statement, nullptr);
    std::string sql = (*statement)[0][0].toString();
    EXPECT_NE(sql.find("Parent = 'RESI01'"), std::string::npos) << sql;
    EXPECT_NE(sql.find("CompanyID = 'DEMO'"), std::string::npos) << sql;
    EXPECT_NE(sql.find("KeyValues = 'A''B' "), std::string::npos) << sql;
    EXPECT_EQ(server.providers->table("pvdMain").rows.size(), 29u);
}

TEST_F(SingleForm, PlusInANumberFieldOpensTheCalculatorAndTakesItsValue) {
    start(",Y,N,NYYYYYYYY,YYYYYYY,YYYYYYY");
    ProbeSingle& f = form();
    // The form is shown and put into edit state before MB004's edit becomes the active control.
    // Pressing '+' there calls GetCalcValue exactly once with the field's current text, and the
    // field takes the returned value, 42.5.
    f.show();
    ASSERT_TRUE(f.EditRecord());
    Field& capacity = f.singleModule()->cdsMain.fieldByName("MB004");
    const std::string before = capacity.text();
    f.setActiveControl(&f.control("edMB004"));
    EXPECT_TRUE(f.dispatchKeyPress('+'));
    auto calls = services.lookupWindow.recorder.callsOf("GetCalcValue");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0].toString(), before);
    EXPECT_DOUBLE_EQ(capacity.asFloat(), 42.5);
    ASSERT_TRUE(f.CancelRecord(false));
}

TEST_F(SingleForm, RequiredFieldsMergeByDataSet) {
    start(kAllButEdit);
    ProbeSingle& f = form();
    // Entries for the same dataset are merged. "cdsMain:MB003;cdsMain:MB002,MB003" becomes
    // "cdsMain:MB003,MB002": MB003 is kept once at its first place and MB002 is appended.
    // AddRequiredFields adds a new dataset after a ';'. SetRequiredFields replaces the whole list.
    f.SetRequiredFields("cdsMain:MB003;cdsMain:MB002,MB003");
    EXPECT_EQ(f.RequiredFields, "cdsMain:MB003,MB002");
    f.AddRequiredFields("cdsBody1:TD001");
    EXPECT_EQ(f.RequiredFields, "cdsMain:MB003,MB002;cdsBody1:TD001");
    f.SetRequiredFields("cdsMain:MB003");
    EXPECT_EQ(f.RequiredFields, "cdsMain:MB003");
}

}  // namespace
}  // namespace corvane::forms
