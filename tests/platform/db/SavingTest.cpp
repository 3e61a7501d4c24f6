/*
 * Implements the helpers of the parameterized saving suite and its tests. Each test opens client
 * data sets on pvdMain through the backend the parameter picks, then edits, deletes or appends
 * rows and calls applyUpdates with an error limit. It checks the refused count, the reconcile
 * handler's calls, the change log and what a freshly opened data set reads back. saveMeanwhile and
 * deleteMeanwhile play another user: they open their own data set and apply at once, so their
 * change is stored before the test's own apply. SetUp must create the backend before any helper
 * runs.
 */
#include "SavingTest.h"

#include "platform/core/CodePage.h"
#include "platform/core/ReconcileCode.h"
#include "tests/support/TestSupport.h"

namespace corvane::test {

using db::ClientDataSet;
using db::EReconcileError;
using db::ReconcileAction;

// Posts at once, so the insert is in the change log before the caller applies. FLAG is 1 whatever
// key is given, even a key already stored, which is what InsertWithAnExistingKeyIsRefused relies
// on.
void appendResource(ClientDataSet& cds, const std::string& key, const std::string& name, const std::string& factory) {
    cds.append();
    cds.fieldByName("MB001").setAsString(key);
    cds.fieldByName("MB002").setAsString(name);
    cds.fieldByName("MB003").setAsString(factory);
    cds.fieldByName("FLAG").setAsFloat(1);
    cds.post();
}

// Every test gets a new backend; for the application server that is its own process on a fresh
// database.
void SavingTest::SetUp() { backend = GetParam().make(); }

// Packet size -1 fetches every matching row at open, so recordCount is the full match count. The
// request is the condition converted to UTF-16, followed by the order column MB001.
void SavingTest::open(ClientDataSet& cds, const std::string& where) {
    cds.setName("cdsMain");
    backend->connect(cds);
    cds.setPacketRecords(-1);
    cds.dataRequest(Variant::arrayOf({Variant(codePageToUtf16(where)), Variant("MB001")}));
    cds.open();
}

// Opens a new data set on a new connection for every call, so it reads what the provider holds now
// rather than any client's copy. The key condition gives at most one row, and an empty result
// becomes nullopt.
std::optional<Variant> SavingTest::stored(const std::string& key, const std::string& field) {
    ClientDataSet check;
    open(check, keyIs(key));
    if (check.isEmpty()) return std::nullopt;
    return check.fieldByName(field).value();
}

// Another user on its own connection edits the name and raises FLAG by one. It applies with no
// errors allowed, so a row the caller fetched earlier no longer matches what is stored.
void SavingTest::saveMeanwhile(const std::string& key, const std::string& name) {
    ClientDataSet theirs;
    open(theirs, keyIs(key));
    ASSERT_FALSE(theirs.isEmpty());
    theirs.edit();
    theirs.fieldByName("MB002").setAsString(name);
    theirs.fieldByName("FLAG").setAsFloat(theirs.fieldByName("FLAG").asFloat() + 1);
    theirs.post();
    // An ASSERT in a void helper only returns from the helper, so the test goes on and a failed
    // save shows up later as a wrong code or stored value.
    ASSERT_EQ(theirs.applyUpdates(0), 0);
}

// Like saveMeanwhile, but the row is removed, so a later apply from another data set finds no row
// with that key.
void SavingTest::deleteMeanwhile(const std::string& key) {
    ClientDataSet theirs;
    open(theirs, keyIs(key));
    ASSERT_FALSE(theirs.isEmpty());
    theirs.deleteRecord();
    ASSERT_EQ(theirs.applyUpdates(0), 0);
}

namespace {

// Converts the standard UTF-16 text of a code to the code page, the same form as e.message()
// before both go through utf8.
std::string standardText(ReconcileCode code) { return utf16ToCodePage(reconcileText(code)); }

}  // namespace

// A modify, a delete and an insert go in one apply. With limit 0 and no refusal it returns 0 and
// empties the change log, and the posted name becomes the record's old value.
TEST_P(SavingTest, AppliedChangesReachTheProvider) {
    ClientDataSet cds;
    open(cds, "MPSMB.MB003='F02'");
    ASSERT_GT(cds.recordCount(), 2);
    std::string key = cds.fieldByName("MB001").asString();
    double flag = cds.fieldByName("FLAG").asFloat();
    cds.edit();
    cds.fieldByName("MB002").setAsString("改过的名称");
    cds.fieldByName("FLAG").setAsFloat(flag + 1);
    cds.post();
    // recordCount above 2 means a second record exists, and it differs from the edited one.
    cds.next();
    std::string deleted = cds.fieldByName("MB001").asString();
    cds.deleteRecord();
    appendResource(cds, "RN01", "新资源", "F02");
    EXPECT_EQ(cds.applyUpdates(0), 0);
    EXPECT_EQ(cds.changeCount(), 0);
    cds.first();
    EXPECT_EQ(cds.fieldByName("MB002").oldValue(), Variant("改过的名称"));  // the saved values are the originals now

    EXPECT_EQ(stored(key, "MB002"), Variant("改过的名称"));
    EXPECT_EQ(stored(key, "FLAG"), Variant(flag + 1));
    EXPECT_EQ(stored(deleted, "MB001"), std::nullopt);
    EXPECT_EQ(stored("RN01", "MB002"), Variant("新资源"));

    // Deleting RN01 through a separate data set shows that a row inserted by apply can be fetched
    // and removed in turn.
    ClientDataSet added;
    open(added, keyIs("RN01"));
    ASSERT_EQ(added.recordCount(), 1);
    added.deleteRecord();
    EXPECT_EQ(added.applyUpdates(0), 0);
    EXPECT_EQ(stored("RN01", "MB001"), std::nullopt);
}

// The code depends only on what the other user did: rcChangedMeanwhile after their save,
// rcDeletedMeanwhile after their delete. Whether the local change is an edit or a delete only
// changes the UpdateKind reported. The context is always the key.
TEST_P(SavingTest, ChangesSavedMeanwhileComeBackWithTheirCodes) {
    struct Case {
        const char* key;
        bool theyDelete;
        bool iDelete;
        ReconcileCode code;
    } cases[] = {
        {"R001", false, false, rcChangedMeanwhile},
        {"R002", false, true, rcChangedMeanwhile},
        {"R003", true, false, rcDeletedMeanwhile},
        {"R004", true, true, rcDeletedMeanwhile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ClientDataSet mine;
        open(mine, keyIs(c.key));
        ASSERT_EQ(mine.recordCount(), 1);
        // The other user acts after mine is open, so mine still holds the values it fetched.
        if (c.theyDelete) deleteMeanwhile(c.key);
        else saveMeanwhile(c.key, "他人修改");
        if (c.iDelete) {
            mine.deleteRecord();
        } else {
            mine.edit();
            mine.fieldByName("MB002").setAsString("我的修改");
            mine.fieldByName("FLAG").setAsFloat(mine.fieldByName("FLAG").asFloat() + 1);
            mine.post();
        }
        std::vector<std::string> seen;
        // The handler leaves the action as it was given, which keeps the refused change in the
        // log.
        mine.OnReconcileError = [&](ClientDataSet&, const EReconcileError& e, UpdateKind kind, ReconcileAction&) {
            EXPECT_EQ(kind, c.iDelete ? UpdateKind::Delete : UpdateKind::Modify);
            seen.push_back(std::to_string(e.errorCode()) + "|" + e.context() + "|" + utf8(e.message()));
        };
        EXPECT_EQ(mine.applyUpdates(-1), 1);
        EXPECT_EQ(seen,
                  std::vector<std::string>{std::to_string(c.code) + "|" + c.key + "|" + utf8(standardText(c.code))});
        EXPECT_EQ(mine.changeCount(), 1);  // skipped: still pending, the user decides
        // The stored row still shows the other user's result, so the refused change stored
        // nothing.
        if (c.theyDelete) EXPECT_EQ(stored(c.key, "MB001"), std::nullopt);
        else EXPECT_EQ(stored(c.key, "MB002"), Variant("他人修改"));
    }
}

// The handler's action settles the refused edit. Skip and Abort keep it in the log with the local
// name. Cancel drops it and brings back the fetched name. Merge drops it from the log but keeps
// the local name. In every case the stored name stays the other user's.
TEST_P(SavingTest, RefusedChangeFollowsTheReconcileAction) {
    struct Case {
        const char* key;
        ReconcileAction action;
        int pendingAfter;
        bool mineAfter;  // the client keeps "mine" as the name (else the name as fetched)
    } cases[] = {
        {"R001", ReconcileAction::Skip, 1, true},
        {"R002", ReconcileAction::Abort, 1, true},
        {"R003", ReconcileAction::Cancel, 0, false},
        {"R004", ReconcileAction::Merge, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ClientDataSet cds;
        open(cds, keyIs(c.key));
        // Kept before the edit so the Cancel case can compare against the name as fetched.
        Variant fetched = cds.fieldByName("MB002").value();
        cds.edit();
        cds.fieldByName("MB002").setAsString("mine");
        // FLAG is left untouched here. The refusal still comes because the other user changed
        // MB002, the column this edit changes too.
        cds.post();
        saveMeanwhile(c.key, "theirs");

        std::vector<std::string> seen;
        cds.OnReconcileError = [&](ClientDataSet& ds, const EReconcileError& e, UpdateKind kind,
                                   ReconcileAction& action) {
            EXPECT_EQ(kind, UpdateKind::Modify);
            EXPECT_EQ(ds.fieldByName("MB001").asString(), c.key);  // positioned on the refused record
            // A first refusal has no previous error, so "key|1|0" is the only entry expected.
            seen.push_back(e.context() + "|" + std::to_string(e.errorCode()) + "|" + std::to_string(e.previousError()));
            action = c.action;
        };
        EXPECT_EQ(cds.applyUpdates(0), 1);
        EXPECT_EQ(seen, std::vector<std::string>{c.key + std::string("|1|0")});
        EXPECT_EQ(cds.changeCount(), c.pendingAfter);
        EXPECT_EQ(cds.fieldByName("MB002").value(), c.mineAfter ? Variant("mine") : fetched);
        EXPECT_EQ(stored(c.key, "MB002"), Variant("theirs"));
    }
}

// A refused insert stays in the log after Skip, and a second apply reports the same code with the
// first one as its previous error. Changing the pending record's key then makes the insert
// acceptable.
TEST_P(SavingTest, SkippedChangesCanBeMendedAndAppliedAgain) {
    std::vector<int> codes, previous;
    ClientDataSet cds;
    cds.OnReconcileError = [&](ClientDataSet&, const EReconcileError& e, UpdateKind, ReconcileAction&) {
        codes.push_back(e.errorCode());
        previous.push_back(e.previousError());
    };
    open(cds, keyIs("R001"));
    // R001 was fetched by open, so the provider already holds that key.
    appendResource(cds, "R001", "", "F01");  // the key is taken
    EXPECT_EQ(cds.applyUpdates(-1), 1);
    EXPECT_EQ(cds.applyUpdates(-1), 1);  // still refused: its previous error is known now
    EXPECT_EQ(codes, (std::vector<int>{rcConstraint, rcConstraint}));
    EXPECT_EQ(previous, (std::vector<int>{0, rcConstraint}));
    // edit acts on the record at the cursor. The final apply leaving no changes shows this was the
    // pending insert, not a new change.
    cds.edit();
    cds.fieldByName("MB001").setAsString("RN02");
    cds.post();
    EXPECT_EQ(cds.applyUpdates(-1), 0);
    EXPECT_EQ(cds.changeCount(), 0);
    EXPECT_EQ(stored("RN02", "MB003"), Variant("F01"));
}

// Three edits, two of which another user overtakes. While refusals exceed the limit nothing is
// stored and all three stay pending.
TEST_P(SavingTest, TooManyErrorsRollBackEverything) {
    ClientDataSet cds;
    open(cds, "MPSMB.MB003='F02'");
    std::vector<std::string> keys;
    for (int row = 1; row <= 3; ++row) {
        // RecNo counts from 1 in key order, so the first three F02 rows are edited.
        cds.setRecNo(row);
        keys.push_back(cds.fieldByName("MB001").asString());
        cds.edit();
        cds.fieldByName("MB002").setAsString("mine");
        cds.post();
    }
    // Read before either save, so this is keys[0]'s name as fetched.
    Variant fetched = *stored(keys[0], "MB002");
    saveMeanwhile(keys[1], "theirs");
    saveMeanwhile(keys[2], "theirs");

    // The apply stops at the first refusal beyond the limit: nothing is stored.
    EXPECT_EQ(cds.applyUpdates(0), 1);
    EXPECT_EQ(cds.changeCount(), 3);
    EXPECT_EQ(stored(keys[0], "MB002"), fetched);
    // Limit 1 tolerates the first refusal but the second exceeds it: it returns 2 and still stores
    // nothing.
    EXPECT_EQ(cds.applyUpdates(1), 2);
    EXPECT_EQ(cds.changeCount(), 3);
    EXPECT_EQ(stored(keys[0], "MB002"), fetched);
    // Two allowed: the change nobody else made is stored.
    EXPECT_EQ(cds.applyUpdates(2), 2);
    // Only keys[0] left the log; the two refused edits stay pending.
    EXPECT_EQ(cds.changeCount(), 2);
    EXPECT_EQ(stored(keys[0], "MB002"), Variant("mine"));
}

// With Cancel the refused insert is dropped in the client as well, so the record count returns to
// its value before the append.
TEST_P(SavingTest, InsertWithAnExistingKeyIsRefused) {
    ClientDataSet cds;
    open(cds, "MPSMB.MB003='F02'");
    int count = cds.recordCount();
    appendResource(cds, "R001", "", "F02");
    std::vector<std::string> seen;
    cds.OnReconcileError = [&](ClientDataSet&, const EReconcileError& e, UpdateKind kind, ReconcileAction& action) {
        EXPECT_EQ(kind, UpdateKind::Insert);
        seen.push_back(std::to_string(e.errorCode()) + "|" + e.context());
        action = ReconcileAction::Cancel;
    };
    EXPECT_EQ(cds.applyUpdates(0), 1);
    EXPECT_EQ(seen, std::vector<std::string>{std::to_string(rcConstraint) + "|R001"});
    EXPECT_EQ(cds.recordCount(), count);
    EXPECT_EQ(cds.changeCount(), 0);
}

}  // namespace corvane::test
