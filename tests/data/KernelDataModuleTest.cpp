// The kernel and base data modules against a fake application server:
// connecting and logging in, opening the program's data, stamping the
// audit fields and resolving the change counter when saving.

#include <gtest/gtest.h>

#include "config/LibStrs.h"
#include "data/DataSetHelpers.h"
#include "platform/core/CodePage.h"
#include "platform/os/FileSystem.h"
#include "tests/data/DataModuleFixture.h"

namespace corvane::test {

using db::ClientDataSet;
using db::DataSetState;
using db::Field;

using config::AlertLogFileName;

using os::readWholeFile;

namespace {

using data::emEdit;

// A single Connect call carries a six-element array of wide strings. The SvrData lines are then
// copied to the broker and set the module's table, key and select columns.
TEST(KernelDataModule, ConnectingLogsInAndOpensTheProgramsData) {
    ConnectedModule m;
    ASSERT_TRUE(m.connected);
    EXPECT_EQ(m.dm.LoginStatus, 0);
    // The login: six UTF-16 texts, the two flags as their text form.
    ASSERT_EQ(m.server.recorder.callsOf("Connect").size(), 1u);
    const Variant login = m.server.recorder.callsOf("Connect")[0].args[0];
    ASSERT_EQ(login.length(), 6);
    std::vector<std::u16string> sent;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(login[i].type(), VarType::WideString) << i;
        sent.push_back(login[i].toWide());
    }
    // The two flags travel as the texts True and False.
    EXPECT_EQ(sent, (std::vector<std::u16string>{u"RESI01", u"DS", u"DEMO", u"DEMO", u"True", u"False"}));
    host::TBrokers& broker = m.services.broker;
    EXPECT_EQ(broker.ServerData.value("M11_TABLE"), "MPSMB");
    EXPECT_EQ(m.dm.MainTable, "MPSMB");
    EXPECT_EQ(m.dm.KeyFields, "MB001");
    EXPECT_EQ(m.dm.MasterSelectColumns, "CMSMB.MB002 MB003C");  // SYS150 is Y
    EXPECT_TRUE(m.dm.cdsMain.active());
    // MAX_RECORD=20 sets the packet size, so 20 of the 30 rows are fetched, while
    // ServerRecordCount comes from GetRecCount.
    EXPECT_EQ(m.dm.cdsMain.packetRecords(), 20);
    EXPECT_EQ(m.dm.cdsMain.recordCount(), 20);
    EXPECT_EQ(m.dm.ServerRecordCount, 30);
    EXPECT_TRUE(m.dm.cdsMainColor.active());
    EXPECT_EQ(m.dm.cdsMain.fieldByName("CREATOR").displayLabel(), "录入者");
    EXPECT_TRUE(m.dm.scLookUpData.connected());
    EXPECT_TRUE(m.dm.IsLocalServer());
}

TEST(KernelDataModule, ARefusedLoginOpensNothing) {
    ConnectedModule m(false);
    // The answer is set before ConnectServer runs; a non-zero answer ends up in LoginStatus, and
    // SvrData then answers empty, so ServerData stays empty.
    m.server.loginAnswer = 5;
    EXPECT_FALSE(m.dm.ConnectServer());
    EXPECT_EQ(m.dm.LoginStatus, 5);
    EXPECT_FALSE(m.dm.cdsMain.active());
    EXPECT_FALSE(m.dm.cdsMainColor.active());
    EXPECT_TRUE(m.services.broker.ServerData.empty());
}

TEST(KernelDataModule, PacketSizeFromMaxRecord) {
    struct Case {
        const char* line;
        int packet;
    };
    // An absent or non-positive MAX_RECORD keeps 20; 0 never means "no rows".
    for (Case c : {Case{"MAX_RECORD=7", 7},
                   {"MAX_RECORD=100", 40},
                   {"MAX_RECORD=0", 20},
                   {"MAX_RECORD=-3", 20},
                   {"MAX_RECORD=", 20}}) {
        // A fresh module for each case, so each connect starts from the default lines; index 5 is
        // the MAX_RECORD line, and 100 yields a packet of 40.
        ConnectedModule m(false);
        m.server.svrData[5] = c.line;
        ASSERT_TRUE(m.dm.ConnectServer()) << c.line;
        EXPECT_EQ(m.dm.cdsMain.packetRecords(), c.packet) << c.line;
        // Rows fetched are the packet size or all 30 rows, whichever is smaller.
        EXPECT_EQ(m.dm.cdsMain.recordCount(), std::min(c.packet, 30)) << c.line;
    }
}

TEST(KernelDataModule, AnUnreachableLookupServerIsNoReasonToStop) {
    ConnectedModule m(false);
    // The lookup factory then throws, yet the connect succeeds and only scLookUpData stays
    // disconnected.
    m.server.lookupServerRegistered = false;
    EXPECT_TRUE(m.dm.ConnectServer());
    EXPECT_FALSE(m.dm.scLookUpData.connected());
    EXPECT_TRUE(m.dm.cdsMain.active());
}

TEST(KernelDataModule, ServerDateComesFromTheServer) {
    ConnectedModule m;
    // Asks WhatIs for TODAY; Saving's SetUp calls it too, so the stamps carry that answer.
    m.dm.FetchServerDate();
    EXPECT_EQ(m.dm.ServerDate, "20260110 10:00:00");
}

// ---------------------------------------------------------- audit stamps

struct Saving : ::testing::Test {
    ConnectedModule m;
    ClientDataSet& cds = m.dm.cdsMain;
    Field& flag = cds.fieldByName("FLAG");
    void SetUp() override {
        ASSERT_TRUE(m.connected);
        m.dm.FetchServerDate();
    }
    // The form is switched to edit mode before cds.edit(), because stamping follows the owner's
    // mode; MB002 is then changed so there is something to apply.
    void editRow(const char* key) {
        ASSERT_TRUE(cds.locate("MB001", Variant(key)));
        m.form->mode = emEdit;
        cds.edit();
        cds.fieldByName("MB002").setAsString("changed");
    }
};

TEST_F(Saving, ANewRecordIsStampedAndStoredWithFlagOne) {
    cds.append();
    EXPECT_EQ(cds.fieldByName("COMPANY").asString(), "DEMO");
    EXPECT_EQ(cds.fieldByName("CREATOR").asString(), "DS");
    EXPECT_EQ(cds.fieldByName("USR_GROUP").asString(), "ADMIN");
    EXPECT_EQ(cds.fieldByName("CREATE_DATE").asString(), "20260110 10:00:00");
    // A new record's FLAG starts at -1 and is stored as 1; after a successful save no changes are
    // pending.
    EXPECT_DOUBLE_EQ(flag.asFloat(), -1);
    // The new-record initialisation: texts empty, numbers 0.
    EXPECT_FALSE(cds.fieldByName("MB002").isNull());
    EXPECT_DOUBLE_EQ(cds.fieldByName("MB004").asFloat(), 0);
    cds.fieldByName("MB001").setAsString("N01");
    EXPECT_TRUE(m.dm.SaveDataSet(cds));
    EXPECT_DOUBLE_EQ(m.storedFlag("N01"), 1);
    EXPECT_EQ(cds.changeCount(), 0);
}

TEST_F(Saving, AnEditRaisesTheCounterByOne) {
    editRow("R002");
    EXPECT_EQ(cds.fieldByName("MODIFIER").asString(), "DS");
    EXPECT_EQ(cds.fieldByName("MODI_DATE").asString(), "20260110 10:00:00");
    // While a change is pending, FLAG holds the next counter negated: a stored 7 reads -8, and
    // saving stores 8.
    EXPECT_DOUBLE_EQ(flag.asFloat(), -8);
    EXPECT_TRUE(m.dm.SaveDataSet(cds));
    EXPECT_DOUBLE_EQ(m.storedFlag("R002"), 8);
}

TEST_F(Saving, EditingTwiceBeforeSavingCountsOnce) {
    editRow("R002");
    // Two edits of one row before saving raise the counter only once.
    cds.post();
    editRow("R002");
    EXPECT_DOUBLE_EQ(flag.asFloat(), -8);
    EXPECT_TRUE(m.dm.SaveDataSet(cds));
    EXPECT_DOUBLE_EQ(m.storedFlag("R002"), 8);
}

TEST_F(Saving, TheWrapFrom999ToZeroStaysOneChange) {
    m.storedRow("R003")[12] = Variant(999.0);
    // Reopening re-reads the rows, so the dataset sees the 999 written straight into the provider.
    ASSERT_TRUE(data::OpenByDataRequest(cds, "All", "MB001"));
    editRow("R003");
    // From 999 the next counter is 0, and 0 is what gets stored.
    EXPECT_DOUBLE_EQ(flag.asFloat(), 0);
    cds.post();
    editRow("R003");  // a second edit of the same change: no second count
    EXPECT_DOUBLE_EQ(flag.asFloat(), 0);
    EXPECT_TRUE(m.dm.SaveDataSet(cds));
    EXPECT_DOUBLE_EQ(m.storedFlag("R003"), 0);
}

TEST_F(Saving, EveryChangedRowIsResolvedNotOnlyTheCurrentOne) {
    for (const char* key : {"R001", "R004", "R009"}) {
        editRow(key);
        cds.post();
    }
    // The cursor is moved away from the edited rows to show that all posted rows are applied and
    // the cursor is restored.
    ASSERT_TRUE(cds.locate("MB001", Variant("R010")));
    EXPECT_TRUE(m.dm.SaveDataSet(cds));
    for (const char* key : {"R001", "R004", "R009"}) EXPECT_DOUBLE_EQ(m.storedFlag(key), 8) << key;
    EXPECT_EQ(cds.fieldByName("MB001").asString(), "R010");  // the cursor stays
}

TEST_F(Saving, ARefusedApplyNeverCountsAChangeTwice) {
    editRow("R005");
    // The stored FLAG no longer matches, so the apply is refused: the change stays pending and
    // FLAG shows a positive 8 instead of counting again.
    m.storedRow("R005")[12] = Variant(9.0);  // saved meanwhile by someone else
    EXPECT_FALSE(m.dm.SaveDataSet(cds));
    EXPECT_EQ(cds.changeCount(), 1);
    EXPECT_DOUBLE_EQ(flag.asFloat(), 8);
    // The user edits the refused record again: still the same change.
    editRow("R005");
    EXPECT_DOUBLE_EQ(flag.asFloat(), 8);
    cds.post();
    // With the stored 7 restored, the same pending change applies and stores 8.
    m.storedRow("R005")[12] = Variant(7.0);
    EXPECT_TRUE(m.dm.SaveDataSet(cds));
    EXPECT_DOUBLE_EQ(m.storedFlag("R005"), 8);
}

TEST_F(Saving, AFailingApplyIsLoggedAndRaised) {
    editRow("R008");
    // An unknown provider makes the apply throw, and the alert log afterwards contains the
    // provider name.
    cds.setProviderName("pvdGone");
    EXPECT_ANY_THROW(m.dm.SaveDataSet(cds));
    std::string log;
    ASSERT_TRUE(readWholeFile(AlertLogFileName("Class knlRadical-311"), log));
    EXPECT_NE(log.find("pvdGone"), std::string::npos);
}

TEST_F(Saving, BrowsingEditsAreNotStamped) {
    // The owner form browses: a change made without its Edit state is not stamped.
    ASSERT_TRUE(cds.locate("MB001", Variant("R006")));
    cds.edit();
    // FLAG keeps the loaded 7 and MODIFIER stays empty, because the form is still browsing.
    EXPECT_DOUBLE_EQ(flag.asFloat(), 7);
    EXPECT_EQ(cds.fieldByName("MODIFIER").asString(), "");
    cds.cancel();
}

TEST_F(Saving, RequiredFieldsRefuseThePostSilently) {
    // When the form's required check fails, post throws EAbort and the record stays in Insert.
    m.form->requiredOk = false;
    cds.append();
    EXPECT_THROW(cds.post(), EAbort);
    EXPECT_EQ(cds.state(), DataSetState::Insert);
}

TEST_F(Saving, ScrollingTellsTheFormAndFetchesOnePacketAtTheEnd) {
    int before = m.form->rightsUpdates;
    cds.next();
    // Moving the cursor calls UpdateRecordRights on the form.
    EXPECT_GT(m.form->rightsUpdates, before);
    cds.setRecNo(20);
    ASSERT_EQ(cds.recordCount(), 20);
    // Only 10 rows remain on the server, so the single packet brings the count to 30 and the
    // cursor lands on R021.
    cds.next();  // from the last fetched row: exactly one further packet
    EXPECT_EQ(cds.recordCount(), 30);
    EXPECT_EQ(cds.fieldByName("MB001").asString(), "R021");
}

TEST_F(Saving, NoFetchWhileEditing) {
    cds.setRecNo(20);
    m.form->mode = emEdit;
    cds.edit();
    // cdsMainBeforeScroll is called directly; neither the edit state nor FetchOnScroll set to
    // false lets it fetch.
    m.dm.cdsMainBeforeScroll(cds);  // as a scroll in the edit state would
    EXPECT_EQ(cds.recordCount(), 20);
    cds.cancel();
    m.dm.FetchOnScroll = false;  // the find dialog holds the fetching off
    m.dm.cdsMainBeforeScroll(cds);
    EXPECT_EQ(cds.recordCount(), 20);
}

}  // namespace
}  // namespace corvane::test
