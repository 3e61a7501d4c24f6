// The saving steps of the server's providers: every row passes beforeApply
// and the step of its kind, a step may refuse its row, and whatever the
// step wrote before it refused is undone while the other rows are stored.

#include "appserver/TableResolver.h"

#include <gtest/gtest.h>

#include "appserver/AppServerObject.h"
#include "appserver/ProviderRegistry.h"
#include "appserver/Schema.h"
#include "appserver/Session.h"
#include "tests/appserver/TestClient.h"
#include "tests/support/TestSupport.h"

using namespace corvane;
using namespace corvane::appserver;

namespace {

// Records the steps it is asked for and refuses R902 after storing it.
class RecordingResolver : public TableResolver {
public:
    using TableResolver::TableResolver;
    // Each override appends its step name before calling the base step, so the vector's order is
    // the order in which apply reached the steps.
    std::vector<std::string> steps;

protected:
    void beforeApply(const DeltaRow& row) override {
        steps.push_back("before");
        TableResolver::beforeApply(row);
    }
    void insertRow(const DeltaRow& row) override {
        steps.push_back("insert");
        TableResolver::insertRow(row);
        // The base insert has already written R902 when this throws, so the test passes only if
        // apply undoes that write while keeping the other rows.
        if (row.current[0] == Variant(u"R902")) throw RowRefused{rcConstraint, u"refused after storing"};
    }
    void updateRow(const DeltaRow& row) override {
        steps.push_back("update");
        TableResolver::updateRow(row);
    }
    void deleteRow(const DeltaRow& row) override {
        steps.push_back("delete");
        TableResolver::deleteRow(row);
    }
};

// Reports a conflict the database would have answered with a retry, the
// first `conflicts` times it is asked to update.
class ConflictingResolver : public TableResolver {
public:
    ConflictingResolver(Session& session, const ProviderSpec& spec, int conflicts)
        : TableResolver(session, spec), conflicts_(conflicts) {}
    // Counts every update call, including the ones that throw, so it shows how many times apply
    // ran and how far each run got.
    int updates = 0;

protected:
    void updateRow(const DeltaRow& row) override {
        TableResolver::updateRow(row);
        // The base update has written the row before the retry exception is thrown; the counter is
        // raised first, so with conflicts_ at 1 only the first call fails.
        if (++updates <= conflicts_) throw ESqlRetry("deadlock detected");
    }

private:
    int conflicts_;
};

class TableResolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string path = (dir / "app.db").string();
        ensureSchema(*openSqlite(path));
        session = std::make_unique<Session>(path);
        session->signIn({"DS", "DEMO"});
        app = std::make_shared<AppServerObject>(*session);
        ASSERT_EQ(test::login(*app), 0);
    }
    int count(const char16_t* where) {
        return static_cast<int>(test::open(*app, u"pvdMain", where, u"", -1).rows.size());
    }
    test::TempDir dir;
    std::unique_ptr<Session> session;
    std::shared_ptr<AppServerObject> app;
};

TEST_F(TableResolverTest, EveryRowPassesItsStepsAndARefusingStepUndoesItsRow) {
    DataPacket p = test::open(*app, u"pvdMain", u"MPSMB.MB001 IN ('R001','R002')", u"MB001");
    ASSERT_EQ(p.rows.size(), 2u);
    const auto& c = p.columns;
    // RecordingResolver checks row.current[0] for R902, which works only while the key is the
    // first column.
    ASSERT_EQ(c[0].name, "MB001");
    Delta delta{c,
                {test::insertRow(c, {{"MB001", Variant(u"R901")}, {"MB003", Variant(u"F01")}}),
                 test::insertRow(c, {{"MB001", Variant(u"R902")}, {"MB003", Variant(u"F01")}}),
                 test::modifyRow(c, p.rows[0], {{"MB007", Variant(u"checked")}}), test::deleteRow(p.rows[1])}};

    std::optional<ProviderSpec> spec = ProviderRegistry::standard().find("PVDMAIN", *session);
    ASSERT_TRUE(spec);
    RecordingResolver resolver(*session, *spec);
    // apply gets -1 as its second argument here, and the expectations below show that one refusal
    // does not stop the later rows.
    ApplyResult result = resolver.apply(delta, -1);

    EXPECT_EQ(resolver.steps, (std::vector<std::string>{"before", "insert", "before", "insert", "before", "update",
                                                        "before", "delete"}));
    ASSERT_EQ(result.errorCount, 1);
    // Index 1 is the position of the R902 insert in the delta, and the context is that row's key
    // value.
    EXPECT_EQ(result.errors[0],
              (ReconcileError{1, UpdateKind::Insert, rcConstraint, u"refused after storing", u"R902"}));
    // Only the refused row is undone; the apply as a whole is not rolled back.
    EXPECT_FALSE(result.rolledBack);
    EXPECT_EQ(count(u"MPSMB.MB001 = 'R901'"), 1);
    EXPECT_EQ(count(u"MPSMB.MB001 = 'R902'"), 0);
    EXPECT_EQ(count(u"MPSMB.MB001 = 'R001' AND MPSMB.MB007 = 'checked'"), 1);
    EXPECT_EQ(count(u"MPSMB.MB001 = 'R002'"), 0);
}

// A conflict the database resolves by rolling back runs the whole apply
// again, a bounded number of times; nothing is half stored either way.
TEST_F(TableResolverTest, AConflictRunsTheWholeApplyAgainABoundedNumberOfTimes) {
    DataPacket p = test::open(*app, u"pvdMain", u"MPSMB.MB001 IN ('R001','R002')", u"MB001");
    ASSERT_EQ(p.rows.size(), 2u);
    const auto& c = p.columns;
    auto delta = [&](const char16_t* remark) {
        return Delta{c,
                     {test::modifyRow(c, p.rows[0], {{"MB007", Variant(remark)}}),
                      test::modifyRow(c, p.rows[1], {{"MB007", Variant(remark)}})}};
    };
    std::optional<ProviderSpec> spec = ProviderRegistry::standard().find("pvdMain", *session);
    ASSERT_TRUE(spec);

    ConflictingResolver once(*session, *spec, 1);
    EXPECT_EQ(once.apply(delta(u"again"), -1).errorCount, 0);
    // Run one: the first update throws and updates becomes 1. Run two: both rows update (2 and 3)
    // and nothing throws.
    EXPECT_EQ(once.updates, 3);  // the first row, then both rows again
    EXPECT_EQ(count(u"MPSMB.MB007 = 'again'"), 2);

    // The rows are fetched again because the successful apply changed MB007 and FLAG. delta
    // captures p by reference, so the next deltas carry the stored values as their originals.
    p = test::open(*app, u"pvdMain", u"MPSMB.MB001 IN ('R001','R002')", u"MB001");
    ConflictingResolver always(*session, *spec, 1000);
    try {
        always.apply(delta(u"never"), -1);
        ADD_FAILURE() << "an apply that always conflicts reported success";
    } catch (const EOleError& e) {
        EXPECT_NE(std::string(e.what()).find("kept reporting conflicts"), std::string::npos) << e.what();
    }
    // With 1000 conflicts every run fails on its first update, so 5 calls mean apply gave up after
    // five runs.
    EXPECT_EQ(always.updates, 5);
    // The failed runs leave neither row with the new remark.
    EXPECT_EQ(count(u"MPSMB.MB007 = 'never'"), 0);
}

TEST_F(TableResolverTest, AMalformedRowIsRefusedBeforeItsStep) {
    DataPacket p = test::open(*app, u"pvdMain", u"MPSMB.MB001 = 'R001'", u"");
    DeltaRow row = test::modifyRow(p.columns, p.rows[0], {{"MB007", Variant(u"x")}});
    // Dropping the last value leaves current one value shorter than the columns.
    row.current.pop_back();
    std::optional<ProviderSpec> spec = ProviderRegistry::standard().find("pvdMain", *session);
    RecordingResolver resolver(*session, *spec);
    ApplyResult result = resolver.apply(Delta{p.columns, {row}}, -1);
    // beforeApply ran but the update step did not, so the row is refused between the two.
    EXPECT_EQ(resolver.steps, std::vector<std::string>{"before"});
    ASSERT_EQ(result.errorCount, 1);
    EXPECT_EQ(result.errors[0].errorCode, rcMalformedRow);
    // The error still names the row by its key value, R001.
    EXPECT_EQ(result.errors[0].context, u"R001");
}

}  // namespace
