// Session tickets and the count of connections, in process.

#include "appserver/SessionTickets.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "appserver/ConnectionBook.h"
#include "appserver/Schema.h"
#include "appserver/db/Database.h"
#include "tests/support/TestSupport.h"

using namespace corvane::appserver;

TEST(SessionTicketsTest, TicketsAreRandomValidUntilRevokedOrExpired) {
    SessionTickets tickets(std::chrono::seconds(1));
    std::set<std::string> seen;
    std::string key, redeemedKey;
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(seen.insert(tickets.issue({"DS", "DEMO"}, key)).second);
    std::string ticket = tickets.issue({"CLERK", "DEMO"}, key);
    EXPECT_EQ(ticket.size(), 43u);
    EXPECT_EQ(ticket.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    auto holder = tickets.redeem(ticket, redeemedKey);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->userId, "CLERK");
    EXPECT_EQ(redeemedKey, key);
    EXPECT_NE(key, ticket);  // the server keeps a hash, not the ticket
    EXPECT_FALSE(tickets.redeem(ticket + "x", redeemedKey));
    EXPECT_FALSE(tickets.redeem(std::string(1000, 'A'), redeemedKey));

    tickets.revoke(key);
    EXPECT_FALSE(tickets.valid(key));
    EXPECT_FALSE(tickets.redeem(ticket, redeemedKey));

    std::string other = tickets.issue({"DS", "DEMO"}, key);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_FALSE(tickets.valid(key));
    EXPECT_FALSE(tickets.redeem(other, redeemedKey));
}

// Servers sharing one database honour each other's tickets: a ticket one
// issues signs in on the other, and a logout on one revokes it on both once
// the other looks again (at once here: it trusts its memory for no time).
TEST(SessionTicketsTest, ServersOnOneDatabaseShareTheirTickets) {
    corvane::test::TempDir dir;
    const std::string path = (dir / "tickets.db").string();
    ensureSchema(*openSqlite(path));
    SessionTickets first(std::chrono::seconds(60), std::chrono::milliseconds(0));
    SessionTickets second(std::chrono::seconds(60), std::chrono::milliseconds(0));
    first.useDatabase(openSqlite(path));
    second.useDatabase(openSqlite(path));

    std::string key, secondKey;
    std::string ticket = first.issue({"CLERK", "DEMO"}, key);
    auto holder = second.redeem(ticket, secondKey);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->userId, "CLERK");
    EXPECT_EQ(holder->companyId, "DEMO");
    EXPECT_EQ(secondKey, key);
    EXPECT_TRUE(second.valid(key));

    first.revoke(key);
    EXPECT_FALSE(second.valid(key));
    EXPECT_FALSE(second.redeem(ticket, secondKey));

    // A ticket that expired is refused by the other server too.
    SessionTickets brief(std::chrono::seconds(0), std::chrono::milliseconds(0));
    brief.useDatabase(openSqlite(path));
    std::string expired = brief.issue({"DS", "DEMO"}, key);
    EXPECT_FALSE(second.redeem(expired, secondKey));
}

TEST(ConnectionBookTest, PendingConnectionsMakeRoomAndUsersHoldTheirShare) {
    ConnectionBook book(ConnectionLimits{4, 2, 2});
    auto a = book.open(1), b = book.open(2);
    auto c = book.open(3);  // a third pending one sends the oldest away
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(a->evicted);
    EXPECT_FALSE(book.signIn(a, "DS"));  // told to go: no sign-in
    EXPECT_TRUE(book.signIn(b, "DS"));
    EXPECT_TRUE(book.signIn(c, "DS"));
    auto d = book.open(4);
    EXPECT_FALSE(book.signIn(d, "DS"));  // DS holds two already
    EXPECT_TRUE(book.signIn(d, "CLERK"));
    EXPECT_EQ(book.userConnections("DS"), 2);
    // Full: a, b, c, d are counted and nobody is pending any more.
    EXPECT_FALSE(book.open(5));
    book.close(a);
    auto e = book.open(6);
    EXPECT_TRUE(e);
    book.close(b);
    EXPECT_EQ(book.userConnections("DS"), 1);
}
