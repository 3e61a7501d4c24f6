// Base-data permissions on the server: a user limited on factories neither
// sees nor validates a factory they may not use, through the validator's
// checks, the lookup lists and the provider's key check alike.

#include "appserver/BaseDataLimits.h"

#include <gtest/gtest.h>

#include "appserver/GatewayObject.h"
#include "appserver/Schema.h"
#include "appserver/Session.h"
#include "tests/support/TestSupport.h"

using namespace corvane;
using namespace corvane::appserver;

namespace {

// Each test gets a fresh database in a temporary directory with the demo schema, one session on
// it, and gateway and lookup objects built on that session; CLERK is then made base-limited with
// two allowed factories.
class Limits : public ::testing::Test {
protected:
    void SetUp() override {
        path = (dir / "limits.db").string();
        ensureSchema(*openSqlite(path));
        session = std::make_unique<Session>(path);
        gateway = std::make_shared<GatewayObject>(*session);
        lookup = std::make_shared<LookupServerObject>(*session);
        // CLERK may use the first two factories only.
        execute(session->db(), "UPDATE CV_USERS SET BASELIMITED = 'Y' WHERE USERID = 'CLERK'");
        // Limit keys are stored as padded key texts, the layout KeyTextFormat produces; a key not
        // in that layout, like 'F0' in a later test, matches no factory.
        execute(session->db(),
                "INSERT INTO CV_BASELIMITS VALUES ('CLERK', 'CMSMB', 'F01   '), ('CLERK', 'CMSMB', 'F02   ')");
    }
    // Only the session's login id changes; the same gateway and lookup objects serve the following
    // calls.
    void as(const char* user) { session->login.userId = user; }
    // Calls CheckValue with the table, the check code, the company DEMO and the parameters; the
    // server writes its answer through the referenced result, which is copied out when asked for,
    // and the returned flag says whether the value passed.
    bool check(const char16_t* table, const char16_t* code, Variant params, Variant* answer = nullptr) {
        auto result = std::make_shared<Variant>();
        Variant ok = gateway->call(
            "CheckValue", {Variant(table), Variant(code), Variant(u"DEMO"), std::move(params), Variant::ref(result)});
        if (answer) *answer = *result;
        return ok.toBool();
    }
    std::vector<std::u16string> factoriesListed() {
        // Asks F2Query for the CMSMB list under code 01; element 1 of the answer holds the rows,
        // and the first field of each row is the factory code.
        Variant answer = lookup->call("F2Query", {Variant(u"CMSMB"), Variant(u"01"), Variant(u"")});
        std::vector<std::u16string> codes;
        for (const Variant& row : answer[1].array().elements()) codes.push_back(row[0].toWide());
        return codes;
    }
    test::TempDir dir;
    std::string path;
    std::unique_ptr<Session> session;
    std::shared_ptr<GatewayObject> gateway;
    std::shared_ptr<LookupServerObject> lookup;
};

TEST_F(Limits, ChecksAndListsShowALimitedUserTheirOwnBaseDataOnly) {
    as("CLERK");
    EXPECT_TRUE(check(u"CMSMB", u"01", Variant::arrayOf({Variant(u"F02")})));
    EXPECT_FALSE(check(u"CMSMB", u"01", Variant::arrayOf({Variant(u"F03")})));
    EXPECT_EQ(factoriesListed(), (std::vector<std::u16string>{u"F01", u"F02"}));
    // Tables without limits for the user stay whole.
    EXPECT_TRUE(check(u"MPSMB", u"01", Variant::arrayOf({Variant(u"R003"), Variant(u"")})));

    as("DS");
    // DS has no limits, so F03 passes and all three demo factories are listed.
    EXPECT_TRUE(check(u"CMSMB", u"01", Variant::arrayOf({Variant(u"F03")})));
    EXPECT_EQ(factoriesListed().size(), 3u);
}

TEST_F(Limits, TheDefaultFactoryMustBeOneTheUserMayUse) {
    execute(session->db(), "DELETE FROM CV_BASELIMITS WHERE USERID = 'CLERK'");
    execute(session->db(), "INSERT INTO CV_BASELIMITS VALUES ('CLERK', 'CMSMB', 'F03   ')");
    as("CLERK");
    EXPECT_FALSE(check(u"CMSMB", u"02", Variant::arrayOf({Variant(u"0")})));  // F01 is the default
    // Flagging only F03 with MB010 = 'Y' makes it the default, which CLERK may use, so the same
    // check now passes and answers with F03.
    execute(session->db(), "UPDATE CMSMB SET MB010 = CASE MB001 WHEN 'F03' THEN 'Y' ELSE 'N' END");
    Variant answer;
    EXPECT_TRUE(check(u"CMSMB", u"02", Variant::arrayOf({Variant(u"0")}), &answer));
    EXPECT_EQ(answer[0], Variant(u"F03"));
}

TEST_F(Limits, KeysThatFitNoRowRefuseEveryRow) {
    execute(session->db(), "DELETE FROM CV_BASELIMITS WHERE USERID = 'CLERK'");
    execute(session->db(), "INSERT INTO CV_BASELIMITS VALUES ('CLERK', 'CMSMB', 'F0')");
    as("CLERK");
    // 'F0' equals no padded factory key, so even F01, which starts with it, is refused and the
    // list comes back empty.
    EXPECT_FALSE(check(u"CMSMB", u"01", Variant::arrayOf({Variant(u"F01")})));
    EXPECT_TRUE(factoriesListed().empty());
}

TEST_F(Limits, KeyTextsOfSeveralColumns) {
    KeyTextFormat format = KeyTextFormat::of(session->db(), "ADMMR", {"MR001", "MR002"});
    // Each value is padded with spaces and the parts are joined by '-'; valuesOf splits such a
    // text back and returns nothing for text not in that layout.
    EXPECT_EQ(format.textOf({Variant(u"RESI01"), Variant(u"01")}), "RESI01    -01        ");
    EXPECT_EQ(format.valuesOf("RESI01    -01        "), (std::vector<std::string>{"RESI01", "01"}));
    EXPECT_TRUE(format.valuesOf("RESI01-01").empty());
    EXPECT_EQ(KeyTextFormat::primaryKey(session->db(), "ADMMR").columns(),
              (std::vector<std::string>{"MR001", "MR002"}));
    // Chinese values count their GBK bytes.
    KeyTextFormat name = KeyTextFormat::of(session->db(), "CMSMB", {"MB002"});
    EXPECT_EQ(name.textOf({Variant(u"\u5de5\u5382")}), "\xe5\xb7\xa5\xe5\x8e\x82" + std::string(16, ' '));
}

TEST_F(Limits, RestrictedStatementsKeepTheirOwnParameters) {
    BaseDataLimits limits = BaseDataLimits::of(session->db(), "CLERK");
    // Table names match regardless of case.
    EXPECT_TRUE(limits.limits("cmsmb"));
    EXPECT_FALSE(limits.limits("MPSMB"));
    std::vector<Variant> params{Variant(u"F0")};
    std::string sql = limits.restrict(
        session->db(), "SELECT MB001 FROM CMSMB WHERE substr(MB001, 1, length(?1)) = ?1 ORDER BY MB001", params);
    // restrict keeps the caller's parameter first, so ?1 still binds F0, and appends two of its
    // own.
    ASSERT_EQ(params.size(), 3u);
    auto rows = queryAll(session->db(), sql, params);
    // F0 as a prefix matches F01, F02 and F03, and the restriction leaves CLERK's two; ORDER BY
    // puts F02 second.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], Variant(u"F02"));
    // Quoted texts naming a table do not count; an unlimited user's statements stay as they are.
    std::vector<Variant> none;
    EXPECT_EQ(limits.restrict(session->db(), "SELECT 'CMSMB' FROM MPSMB", none), "SELECT 'CMSMB' FROM MPSMB");
    EXPECT_EQ(BaseDataLimits::of(session->db(), "DS").restrict(session->db(), "SELECT * FROM CMSMB", none),
              "SELECT * FROM CMSMB");
}

}  // namespace
