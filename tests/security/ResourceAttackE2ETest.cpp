// Attacks on the server's resources, over loopback against the real
// server: each must end with a clear refusal while the server goes on
// serving others, and SIGTERM still stops it within seconds.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "appserver/Schema.h"
#include "appserver/db/Database.h"
#include "platform/com/RemoteDispatch.h"
#include "platform/core/CodePage.h"
#include "platform/wire/Codec.h"
#include "platform/wire/Frame.h"
#include "tests/appserver/ServerProcess.h"
#include "tests/appserver/TestClient.h"
#include "tests/security/RawClient.h"
#include "tests/support/TestSupport.h"

using namespace corvane;

using corvane::com::createRemoteObject;
using corvane::com::ServerEndpoint;
using wire::RequestKind;
using Clock = std::chrono::steady_clock;

namespace {

// Each test calls start itself, with its own profile lines. dir is declared before server, so the
// server is destroyed before its folder is removed.
class ResourceAttack : public ::testing::Test {
protected:
    // A server with a profile holding the [AppServer] lines given.
    void start(const std::string& serverSection = {}) {
        std::string extra;
        if (!serverSection.empty()) {
            // The profile is written only when lines are given; otherwise no --profile is passed
            // and the server keeps its defaults.
            test::writeFile(dir / "TessaroS.ini", "[AppServer]\n" + serverSection);
            extra = "--profile " + (dir / "TessaroS.ini").string();
        }
        server = std::make_unique<test::ServerProcess>((dir / "resource.db").string(), extra);
    }
    // A signed-in client still gets its rows.
    void expectServerServes() {
        // A fresh client on each call, so this also shows that new connections are still accepted
        // after the attack.
        DispatchRef app = createRemoteObject(server->endpoint(), "CopIS01S.Class1");
        ASSERT_EQ(test::login(*app), 0);
        EXPECT_EQ(test::open(*app, u"pvdMain", u"MPSMB.MB001='R001'", u"").rows.size(), 1u);
    }
    DispatchRef gateway() {
        DispatchRef g = createRemoteObject(server->endpoint(), "CorvaneGateway.Class1");
        // Every gateway call in these tests runs after UseProgram with RESI01.
        g->call("UseProgram", {Variant(u"RESI01")});
        return g;
    }
    static Variant demo() { return Variant::arrayOf({Variant(u"DEMO"), Variant(u"DEMO")}); }
    // The gateway's SimpleSql with one statement and one field.
    static Variant simpleSql(const DispatchRef& g, const char16_t* sql, const char16_t* field) {
        // GETCOUNTER with "SimpleSql" takes an array of the statement and the field to return,
        // then demo() as the third argument.
        return g->call("GETCOUNTER", {Variant(u"SimpleSql"), Variant::arrayOf({Variant(sql), Variant(field)}), demo()});
    }
    // The recursive CTE has no stop condition, so the count never finishes; only a statement time
    // limit or stopping the server ends it.
    static constexpr const char16_t* kEndlessCount =
        u"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) AS N FROM c";

    test::TempDir dir;
    std::unique_ptr<test::ServerProcess> server;
};

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

TEST_F(ResourceAttack, ADateOutsideTheCalendarIsRefusedAndTheServerStillStops) {
    start();
    const Variant farOff = Variant::date(1568703935540.0);
    for (int signedIn = 0; signedIn < 2; ++signedIn) {
        test::RawClient raw(server->port());
        if (signedIn) {
            // The second round signs in with the endpoint's ticket first, so the far-off date is
            // tried both before and after sign-in.
            auto hello = raw.call(RequestKind::Hello, 0, "", {Variant(utf8ToUtf16(server->endpoint().ticket))});
            ASSERT_TRUE(hello && hello->ok);
        }
        // As any text argument: the service name of the gateway, a ticket.
        auto start = Clock::now();
        // The Create's reply is not checked; what matters is the Invoke below that carries the
        // far-off date as a text argument.
        raw.call(RequestKind::Create, 0, "CorvaneGateway.Class1");
        auto reply = raw.call(RequestKind::Invoke, 1, "GETCOUNTER", {farOff, Variant::arrayOf({})}, 15);
        // Either no reply or a refusal passes; only an accepted call fails.
        EXPECT_TRUE(!reply || !reply->ok);
        EXPECT_LT(secondsSince(start), 10) << "no answer to a far-off date";
        test::RawClient again(server->port());
        EXPECT_LT(secondsSince(start), 10);
        // The far-off date goes as the ticket of a Hello on a second connection, still within the
        // same time budget.
        auto hello = again.call(RequestKind::Hello, 0, "", {farOff}, 15);
        EXPECT_TRUE(!hello || !hello->ok);
        EXPECT_LT(secondsSince(start), 20);
        expectServerServes();
    }
    auto stop = Clock::now();
    // terminate reports whether SIGTERM stopped the process; the time check bounds how long that
    // took.
    EXPECT_TRUE(server->terminate()) << "SIGTERM did not stop the server";
    EXPECT_LT(secondsSince(stop), 10);
}

TEST_F(ResourceAttack, AFrameOfEmptyElementsCostsNoGigabytes) {
    start();
    // Exactly 16 MiB, the largest frame: 13 bytes of request, then one byte
    // per element.
    const std::size_t elements = 16u * 1024u * 1024u - 13;
    wire::Writer args;
    args.u8(1);  // protocol version
    args.u8(static_cast<std::uint8_t>(RequestKind::Hello));
    args.varuint(0);
    args.bytes("");
    args.varuint(1);
    args.u8(0);
    args.u8(wire::tArray);
    args.u8(1);
    args.varint(0);
    args.varuint(elements);
    args.raw(std::string(elements, static_cast<char>(wire::tEmpty)));
    std::string payload = args.take();
    ASSERT_EQ(payload.size(), 16u * 1024u * 1024u);
    long before = test::peakMemoryMiB(server->pid());
    {
        test::RawClient raw(server->port());
        raw.send(wire::makeFrame(payload));
        // The server must close the connection rather than answer. The block closes the client
        // before the checks that follow.
        EXPECT_TRUE(raw.closedByServer(30));
    }
    expectServerServes();
    // Each one-byte element could grow into a much larger value in memory; the peak may rise by
    // less than 200 MiB.
    EXPECT_LT(test::peakMemoryMiB(server->pid()) - before, 200) << "MiB more at the peak";
}

TEST_F(ResourceAttack, AnnouncedFramesTakeMemoryOnlyAsTheirBytesArrive) {
    // PendingConnections is above the 40 clients, so all of them are accepted. If each announced
    // frame were allocated up front, the server would need about 640 MiB against the 100 MiB
    // allowed.
    start("PendingConnections=64\n");
    long before = test::peakMemoryMiB(server->pid());
    std::vector<std::unique_ptr<test::RawClient>> clients;
    for (int i = 0; i < 40; ++i) {
        clients.push_back(std::make_unique<test::RawClient>(server->port()));
        clients.back()->send(std::string("\x00\x00\x00\x01", 4));  // 16 MiB announced, nothing sent
    }
    // Gives the server time to read every announced header before memory is measured.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    expectServerServes();
    EXPECT_LT(test::peakMemoryMiB(server->pid()) - before, 100) << "MiB more at the peak";
}

TEST_F(ResourceAttack, HugeValuesAndForbiddenFunctionsAreRefused) {
    start();
    DispatchRef g = gateway();
    long before = test::peakMemoryMiB(server->pid());
    for (const char16_t* sql : {u"SELECT zeroblob(999999999) AS B", u"SELECT randomblob(999999999) AS B",
                                u"SELECT fts3_tokenizer('simple') AS B", u"SELECT printf('%.*c', 999999999, 'x') AS B",
                                u"SELECT hex(zeroblob(500000000)) AS B"}) {
        // Each statement must be refused with EOleError; the message names the statement that was
        // not.
        EXPECT_THROW(simpleSql(g, sql, u"B"), EOleError) << utf16ToUtf8(sql);
    }
    // Values longer than the limit cannot be built from allowed functions either.
    EXPECT_THROW(simpleSql(g,
                           u"WITH RECURSIVE c(s) AS (SELECT 'x' UNION ALL SELECT s || s FROM c) "
                           u"SELECT max(length(s)) AS B FROM c",
                           u"B"),
                 EOleError);
    EXPECT_LT(test::peakMemoryMiB(server->pid()) - before, 200) << "MiB more at the peak";
    expectServerServes();
}

TEST_F(ResourceAttack, IdleAndUnsignedConnectionsLockNobodyOut) {
    // Short handshake and idle times keep the test within seconds; UserConnections caps each
    // user's connections.
    start("HandshakeSeconds=2\nIdleSeconds=2\nUserConnections=4\n");
    std::vector<std::unique_ptr<test::RawClient>> idle;
    // 300 connections that never send a byte must not stop a signed-in client from being served.
    for (int i = 0; i < 300; ++i) idle.push_back(std::make_unique<test::RawClient>(server->port()));
    auto start = Clock::now();
    expectServerServes();
    EXPECT_LT(secondsSince(start), 10);
    // Connections that never sign in are closed after the handshake time.
    EXPECT_TRUE(idle.back()->closedByServer(10));
    // One user holds at most four connections; others still get theirs.
    ServerEndpoint clerk = server->endpoint("CLERK");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the login's own connection has closed
    std::vector<DispatchRef> mine;
    for (int i = 0; i < 4; ++i) mine.push_back(createRemoteObject(clerk, "CorvaneGateway.Class1"));
    // The fifth connection for CLERK is refused while the four above stay open.
    EXPECT_THROW(createRemoteObject(clerk, "CorvaneGateway.Class1"), EOleError);
    expectServerServes();
    // A signed-in connection that stays silent is closed after the idle time.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    EXPECT_THROW(mine[0]->call("GetSysInfo", {Variant(u"DEMO")}), EOleError);
    EXPECT_NO_THROW(createRemoteObject(clerk, "CorvaneGateway.Class1"));
}

TEST_F(ResourceAttack, ALongStatementIsStoppedAndFreesTheWriteLock) {
    start("StatementSeconds=1\n");
    const char16_t* endless =
        u"UPDATE MPSMB SET MB007 = (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
        u"SELECT count(*) FROM c) WHERE MB001 = 'R001'";
    // The second gateway is created before the endless statement starts, so its own connection is
    // already in place.
    DispatchRef second = gateway();
    std::thread other;
    std::atomic<bool> otherStored{false};
    auto started = Clock::now();
    {
        DispatchRef g = gateway();
        // The 300 ms wait makes the write on R002 overlap the endless statement. otherStored is
        // set only when that write succeeds.
        other = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            try {
                second->call("GETCOUNTER",
                             {Variant(u"TransactionSQL"),
                              Variant::arrayOf({Variant::arrayOf({Variant(u"UPDATE MPSMB SET MB007 = 'other' "
                                                                          u"WHERE MB001 = 'R002'")}),
                                                Variant(u"")}),
                              demo()});
                otherStored = true;
            } catch (const std::exception&) {}
        });
        try {
            g->call("GETCOUNTER", {Variant(u"TransactionSQL"),
                                   Variant::arrayOf({Variant::arrayOf({Variant(endless)}), Variant(u"")}), demo()});
            ADD_FAILURE() << "the endless statement ended";
        } catch (const EOleError& e) {
            // The refusal must say that the statement ran too long, not fail in some other way.
            EXPECT_NE(std::string(e.what()).find("longer than"), std::string::npos) << e.what();
        }
        EXPECT_LT(secondsSince(started), 10);
        // Reads are bounded the same way.
        EXPECT_THROW(simpleSql(g, kEndlessCount, u"N"), EOleError);
    }
    // Joined before otherStored is read, so the thread's result is final.
    other.join();
    EXPECT_TRUE(otherStored) << "another client could not write meanwhile";
    expectServerServes();
}

TEST_F(ResourceAttack, SigtermInterruptsARunningStatementAndStopsTheServer) {
    // With 600 s allowed, only SIGTERM can end the statement within the test.
    start("StatementSeconds=600\n");
    DispatchRef g = gateway();
    std::thread endless([&] {
        try {
            simpleSql(g, kEndlessCount, u"N");
        } catch (const std::exception&) {
            // the server stopped under the call
        }
    });
    // Half a second lets the endless statement start before SIGTERM.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    auto stop = Clock::now();
    EXPECT_TRUE(server->terminate()) << "SIGTERM did not stop the server";
    EXPECT_LT(secondsSince(stop), 10);
    // The thread ends because its call fails once the server has stopped.
    endless.join();
}

TEST_F(ResourceAttack, AQueryLeftUnusedIsClosed) {
    // The query is left unused for 3 s, three times CursorIdleSeconds.
    start("CursorIdleSeconds=1\n");
    DispatchRef app = createRemoteObject(server->endpoint(), "CopIS01S.Class1");
    ASSERT_EQ(test::login(*app), 0);
    EXPECT_EQ(test::open(*app, u"pvdMain", u"", u"MB001", 20).rows.size(), 20u);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // The next packet is refused rather than taken from a query re-run
    // behind the client's back; opening again works.
    try {
        test::fetch(*app, u"pvdMain", 20);
        ADD_FAILURE() << "an idle query kept its cursor";
    } catch (const EOleError& e) {
        EXPECT_NE(std::string(e.what()).find("open the data set again"), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::open(*app, u"pvdMain", u"", u"MB001", 20).rows.size(), 20u);
}

TEST_F(ResourceAttack, PacketsEndBeforeTheirSizeAndLoseNoRow) {
    // Rows of a megabyte each: together more than a reply may carry.
    std::string path = (dir / "resource.db").string();
    {
        // The database is filled before start, so the server serves rows that are already large.
        auto db = test::openTestDatabase(path);
        appserver::ensureSchema(*db);
        // A database server holds a VARCHAR(255) to its size: a text column here.
        if (test::testsUsePostgres()) db->executeScript("ALTER TABLE MPSMB ALTER COLUMN UDF01 TYPE TEXT");
        appserver::WriteTransaction tx(*db);
        appserver::execute(*db, "UPDATE MPSMB SET UDF01 = ?1 WHERE MB001 <= 'R080'",
                           {Variant(std::u16string(512 * 1024, u'x'))});
        tx.commit();
    }
    start();
    DispatchRef app = createRemoteObject(server->endpoint(), "CopIS01S.Class1");
    ASSERT_EQ(test::login(*app), 0);
    // The filter is empty and the order is MB001; each fetch with -1 takes the next packet of
    // whatever size the server picks.
    app->call("AS_DataRequest", {Variant(u"pvdMain"), Variant::arrayOf({Variant(u""), Variant(u"MB001")})});
    std::vector<std::u16string> keys;
    int packets = 0;
    // The 1000-packet cap stops the loop if endOfData never comes.
    for (bool end = false; !end && packets < 1000; ++packets) {
        DataPacket p = test::fetch(*app, u"pvdMain", -1);
        for (const RowValues& row : p.rows) keys.push_back(test::valueOf(p.columns, row, "MB001").toWide());
        end = p.endOfData;
    }
    EXPECT_GT(packets, 1);
    ASSERT_EQ(keys.size(), 300u);
    // Strictly rising keys show that no row was repeated between packets; with the count of 300,
    // none was lost.
    for (std::size_t i = 1; i < keys.size(); ++i) EXPECT_LT(keys[i - 1], keys[i]);
}

TEST_F(ResourceAttack, EverySortItemIsHonouredWhateverTheWhiteSpace) {
    start();
    DispatchRef app = createRemoteObject(server->endpoint(), "CopIS01S.Class1");
    ASSERT_EQ(test::login(*app), 0);
    // Newline, tab and CR-LF with spaces must all act as separators, so DESC puts R300 first.
    for (const char16_t* order : {u"MB001\nDESC", u"MB001\tDESC", u"MPSMB.MB001 \r\n DESC"}) {
        DataPacket p = test::open(*app, u"pvdMain", u"", order, 1);
        ASSERT_EQ(p.rows.size(), 1u);
        EXPECT_EQ(test::valueOf(p.columns, p.rows[0], "MB001"), Variant(u"R300")) << utf16ToUtf8(order);
    }
    // An extra word after DESC must be refused, not skipped.
    EXPECT_THROW(test::open(*app, u"pvdMain", u"", u"MB001\nDESC\nNULLS", 1), EOleError);
}
