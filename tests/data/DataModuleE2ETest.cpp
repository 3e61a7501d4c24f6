// The kernel and base data modules on the real application server over
// loopback, as a program's window uses them: the login and the program's
// data in packets of the user's size, the server's date and record count,
// conditions with quoted keys, the change counter as the server stores it,
// a change made meanwhile by another user, and a limited user's rows.

#include <gtest/gtest.h>

#include "appserver/Schema.h"
#include "data/DataSetHelpers.h"
#include "data/KeyCondition.h"
#include "platform/com/ProgIdRegistry.h"
#include "platform/com/RemoteServerObjects.h"
#include "platform/core/CodePage.h"
#include "tests/appserver/ServerProcess.h"
#include "tests/data/DataModuleFixture.h"

namespace corvane::test {

using db::ClientDataSet;

using component::ComponentPtr;
using component::makeComponent;

namespace {

using data::emEdit;

// The resource program's main data set with the fields its packets bring.
class ResourceData : public data::TdmBase {
public:
    ResourceData() { cdsMain.setProviderName("pvdMain"); }
};

// The server the windows of a test log in to.
ServerProcess* gServer = nullptr;

// The host's login as the user, whose ticket the module's server objects
// present; a user the server refuses keeps DS's ticket, so that the
// module's own login is refused.
void signInAs(const char* user) {
    std::string ticket;
    try {
        ticket = gServer->endpoint(user).ticket;
    } catch (const std::exception&) {
        ticket = gServer->endpoint("DS").ticket;
    }
    com::ServerSignIn signIn;
    signIn.ticket = ticket;
    com::setServerSignIn(signIn);
}

// A window's data module logged in as one user.
struct WindowData {
    BrokerWithServices services;
    ComponentPtr<FakeForm> form = makeComponent<FakeForm>();
    ResourceData& dm = form->create<ResourceData>();
    ClientDataSet& cds = dm.cdsMain;
    bool connected = false;

    explicit WindowData(const char* user) {
        signInAs(user);
        services.broker.UserId = user;
        dm.Brokers = &services.broker;
        dm.doCreate();
        connected = dm.ConnectServer();
        dm.FetchServerDate();
    }
    void edit(const char* key, const char* name) {
        ASSERT_TRUE(cds.locate("MB001", Variant(key))) << key;
        form->mode = emEdit;
        cds.edit();
        cds.fieldByName("MB002").setAsString(name);
        cds.post();
    }
};

class OnTheServer : public ::testing::Test {
protected:
    void SetUp() override {
        path = (dir / "kernel.db").string();
        {
            auto db = appserver::openSqlite(path);
            appserver::ensureSchema(*db);
            appserver::execute(*db, "UPDATE CV_USERS SET MAX_RECORD = 25 WHERE USERID = 'DS'");
            appserver::execute(*db, "UPDATE CV_USERS SET MAX_RECORD = 0, BASELIMITED = 'Y' WHERE USERID = 'CLERK'");
            // CLERK may use three resources, one of them with a quote in its number.
            appserver::execute(*db,
                               "INSERT INTO MPSMB (MB001, MB002, MB003, FLAG) VALUES ('R''Q', 'quoted', 'F01', 3)");
            appserver::execute(*db,
                               "INSERT INTO CV_BASELIMITS VALUES ('CLERK', 'MPSMB', 'R001      '), "
                               "('CLERK', 'MPSMB', 'R002      '), ('CLERK', 'MPSMB', 'R''Q       ')");
        }
        server = std::make_unique<ServerProcess>(path);
        com::registerRemoteServerObjects(com::ProgIdRegistry::instance(), "127.0.0.1", server->port());
        gServer = server.get();
    }
    void TearDown() override {
        for (const char* progId : {"COPIS01S.Class1", "F2WindowS.Class1", "CorvaneGateway.Class1"})
            com::ProgIdRegistry::instance().unregister(progId);
        com::setServerSignIn({});
        gServer = nullptr;
    }
    // The stored row's column.
    Variant storedValue(const char* key, const char* column) {
        auto db = appserver::openSqlite(path, true);
        auto rows = appserver::queryAll(*db, std::string("SELECT ") + column + " FROM MPSMB WHERE MB001 = ?1",
                                        {Variant(utf8ToUtf16(key))});
        return rows.empty() ? Variant() : rows[0][0];
    }
    std::string stored(const char* key, const char* column) { return utf16ToUtf8(storedValue(key, column).toWide()); }
    double storedFlag(const char* key) { return storedValue(key, "FLAG").toDouble(); }

    LocalInstallation installation;
    TempDir dir;
    std::string path;
    std::unique_ptr<ServerProcess> server;
};

TEST_F(OnTheServer, LoginOpensTheProgramsDataInTheUsersPackets) {
    WindowData ds("DS");
    ASSERT_TRUE(ds.connected);
    EXPECT_EQ(ds.dm.LoginStatus, 0);
    EXPECT_EQ(ds.dm.MainTable, "MPSMB");
    EXPECT_EQ(ds.dm.KeyFields, "MB001");
    EXPECT_EQ(ds.dm.MasterSelectColumns, "CMSMB.MB002 MB003C");
    EXPECT_EQ(ds.cds.packetRecords(), 25);
    EXPECT_EQ(ds.cds.recordCount(), 25);
    EXPECT_EQ(ds.dm.ServerRecordCount, 301);
    EXPECT_TRUE(ds.dm.cdsMainColor.active());
    EXPECT_TRUE(ds.dm.scLookUpData.connected());
    EXPECT_EQ(ds.dm.ServerDate.size(), 17u) << ds.dm.ServerDate;
    EXPECT_EQ(ds.cds.fieldByName("MODI_DATE").displayLabel(), "更改日期");
    // Scrolling past the last fetched row brings exactly the next packet.
    ds.cds.setRecNo(25);
    ds.cds.next();
    EXPECT_EQ(ds.cds.recordCount(), 50);

    // No MAX_RECORD of its own: the packet size stays 20.
    WindowData clerk("CLERK");
    ASSERT_TRUE(clerk.connected);
    EXPECT_EQ(clerk.cds.packetRecords(), 20);
}

TEST_F(OnTheServer, ARefusedLoginOpensNothing) {
    // LEFT and NOBODY get no ticket of their own: the module's login names
    // someone other than the ticket's holder and is refused as such.
    for (const auto& [user, status] : {std::pair{"GUEST", 5}, {"LEFT", 6}, {"NOBODY", 6}}) {
        WindowData refused(user);
        EXPECT_FALSE(refused.connected) << user;
        EXPECT_EQ(refused.dm.LoginStatus, status) << user;
        EXPECT_FALSE(refused.cds.active()) << user;
        EXPECT_FALSE(refused.dm.cdsMainColor.active()) << user;
        EXPECT_TRUE(refused.services.broker.ServerData.empty()) << user;
    }
}

TEST_F(OnTheServer, KeyConditionsQuoteTheirValues) {
    WindowData ds("DS");
    ASSERT_TRUE(ds.connected);
    ASSERT_TRUE(data::OpenByDataRequest(ds.cds, "MPSMB.MB001='R''Q'", ""));
    ASSERT_EQ(ds.cds.recordCount(), 1);
    std::string where = data::BuildKeyCondition(ds.cds, "MB001,FLAG", "MPSMB");
    EXPECT_EQ(where, "MPSMB.MB001='R''Q' and MPSMB.FLAG=3");
    ASSERT_TRUE(data::OpenByDataRequest(ds.cds, where, "MB001"));
    EXPECT_EQ(ds.cds.recordCount(), 1);
    // "all" is no condition; a condition the server refuses is reported.
    ASSERT_TRUE(data::OpenByDataRequest(ds.cds, "all", "MB001"));
    EXPECT_EQ(ds.cds.recordCount(), 25);
    EXPECT_FALSE(data::OpenByDataRequest(ds.cds, "1=1; DELETE FROM MPSMB", ""));
    EXPECT_FALSE(ds.cds.active());
    EXPECT_EQ(stored("R001", "MB001"), "R001");
}

TEST_F(OnTheServer, SavedChangesCountOncePerRow) {
    WindowData ds("DS");
    ASSERT_TRUE(ds.connected);
    const double before5 = storedFlag("R005"), before9 = storedFlag("R009");
    ds.edit("R005", "five");
    ds.edit("R009", "nine");
    ds.edit("R005", "five again");  // the same change
    ds.cds.append();
    ds.cds.fieldByName("MB001").setAsString("R901");
    ds.cds.fieldByName("MB003").setAsString("F01");
    EXPECT_TRUE(ds.dm.SaveDataSet(ds.cds));
    EXPECT_EQ(ds.cds.changeCount(), 0);
    EXPECT_DOUBLE_EQ(storedFlag("R005"), before5 + 1);
    EXPECT_DOUBLE_EQ(storedFlag("R009"), before9 + 1);
    EXPECT_EQ(stored("R005", "MB002"), "five again");
    EXPECT_EQ(stored("R005", "MODIFIER"), "DS");
    EXPECT_DOUBLE_EQ(storedFlag("R901"), 1);
    EXPECT_EQ(stored("R901", "CREATOR"), "DS");
}

// A record edited into what it was stores nothing; the window's counter
// stays the stored one, so its next change is saved rather than refused
// as made meanwhile.
TEST_F(OnTheServer, ASaveThatChangesNothingKeepsTheCounterInStep) {
    WindowData ds("DS");
    ASSERT_TRUE(ds.connected);
    const double before = storedFlag("R011");
    ds.edit("R011", "eleven");
    ASSERT_TRUE(ds.dm.SaveDataSet(ds.cds));
    ds.edit("R011", "eleven");
    EXPECT_TRUE(ds.dm.SaveDataSet(ds.cds));
    EXPECT_EQ(ds.cds.changeCount(), 0);
    EXPECT_DOUBLE_EQ(storedFlag("R011"), before + 1);
    EXPECT_DOUBLE_EQ(ds.cds.fieldByName("FLAG").asFloat(), before + 1);
    ds.edit("R011", "eleven again");
    EXPECT_TRUE(ds.dm.SaveDataSet(ds.cds));
    EXPECT_EQ(stored("R011", "MB002"), "eleven again");
    EXPECT_DOUBLE_EQ(storedFlag("R011"), before + 2);
}

TEST_F(OnTheServer, AChangeMadeMeanwhileIsRefusedNotCountedTwice) {
    WindowData mine("DS"), theirs("DS");
    ASSERT_TRUE(mine.connected && theirs.connected);
    const double before = storedFlag("R007");
    theirs.edit("R007", "theirs");
    ASSERT_TRUE(theirs.dm.SaveDataSet(theirs.cds));
    mine.edit("R007", "mine");
    EXPECT_FALSE(mine.dm.SaveDataSet(mine.cds));
    EXPECT_EQ(stored("R007", "MB002"), "theirs");
    EXPECT_DOUBLE_EQ(storedFlag("R007"), before + 1);
    // Read again, the change applies once.
    ASSERT_TRUE(data::OpenByDataRequest(mine.cds, "MPSMB.MB001='R007'", ""));
    mine.edit("R007", "mine");
    EXPECT_TRUE(mine.dm.SaveDataSet(mine.cds));
    EXPECT_DOUBLE_EQ(storedFlag("R007"), before + 2);
}

TEST_F(OnTheServer, ALimitedUserIsRefusedTheRowsTheyMayNotUse) {
    WindowData clerk("CLERK");
    ASSERT_TRUE(clerk.connected);
    ASSERT_TRUE(data::OpenByDataRequest(clerk.cds, "MPSMB.MB001 IN ('R001', 'R002', 'R003', 'R''Q')", "MB001"));
    ASSERT_EQ(clerk.cds.recordCount(), 4);
    for (const char* key : {"R001", "R002", "R'Q"}) {
        ASSERT_TRUE(clerk.cds.locate("MB001", Variant(key))) << key;
        std::string refused = "unset";
        EXPECT_TRUE(clerk.dm.CheckBaseDataLimits(clerk.cds, "M11", refused)) << key;
        EXPECT_EQ(refused, "") << key;
    }
    ASSERT_TRUE(clerk.cds.locate("MB001", Variant("R003")));
    std::string refused;
    EXPECT_FALSE(clerk.dm.CheckBaseDataLimits(clerk.cds, "M11", refused));
    EXPECT_EQ(refused, "ALL");

    // A user without limits may use every row.
    WindowData ds("DS");
    ASSERT_TRUE(ds.connected);
    ASSERT_TRUE(ds.cds.locate("MB001", Variant("R003")));
    EXPECT_TRUE(ds.dm.CheckBaseDataLimits(ds.cds, "M11", refused));
    EXPECT_EQ(refused, "");
}

}  // namespace
}  // namespace corvane::test
