#include "DataSetModelTest.h"

#include <cstdlib>

namespace corvane::test {
namespace {

using model::Op;

long environmentNumber(const char* name, long fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::strtol(value, nullptr, 10) : fallback;
}

// The report of a failing sequence: what disagreed, the shortest sequence
// that still fails, and how to run it again.
std::string report(const std::string& backend, const std::string& origin, const std::vector<Op>& ops,
                   const ModelFailure& failure, ModelRunner& runner) {
    std::vector<Op> shortest = runner.shrink(ops, failure);
    std::optional<ModelFailure> shortFailure = runner.run(shortest);
    std::string script = model::scriptOf(shortest);
    return origin + " on " + backend + ": step " + std::to_string(failure.step + 1) + " " + failure.message +
           "\n  shortest failing sequence (" + std::to_string(shortest.size()) + " steps): " + script +
           (shortFailure ? "\n  where: step " + std::to_string(shortFailure->step + 1) + " " + shortFailure->message
                         : "") +
           "\n  replay: CORVANE_DATASET_REPLAY='" + script + "' with --gtest_filter='*DataSetModelTest.*Random*/" +
           backend + "'";
}

}  // namespace

void DataSetModelTest::SetUp() {
    backend = GetParam().make();
    runner = std::make_unique<ModelRunner>(*backend);
}

void DataSetModelTest::expectAgreement(const std::string& script) {
    std::vector<Op> ops = model::parseOps(script);
    if (std::optional<ModelFailure> failure = runner->run(ops))
        ADD_FAILURE() << report(GetParam().name, "the sequence", ops, *failure, *runner);
}

TEST_P(DataSetModelTest, RandomSequencesAgreeWithTheModel) {
    if (const char* replay = std::getenv("CORVANE_DATASET_REPLAY"); replay && *replay) {
        expectAgreement(replay);
        return;
    }
    const long sequences = environmentNumber("CORVANE_DATASET_SEQUENCES", GetParam().sequences);
    const long steps = environmentNumber("CORVANE_DATASET_STEPS", 40);
    const long firstSeed = environmentNumber("CORVANE_DATASET_SEED", 1);
    // A few failures tell enough; each is shrunk, which takes many runs.
    int failures = 0;
    long run = 0, operations = 0;
    for (; run < sequences && failures < 3; ++run) {
        auto seed = static_cast<std::uint64_t>(firstSeed + run);
        std::vector<Op> ops = model::randomOps(seed, static_cast<int>(steps));
        std::optional<ModelFailure> failure = runner->run(ops);
        operations += failure ? static_cast<long>(failure->step) + 1 : static_cast<long>(ops.size());
        if (failure) {
            ++failures;
            ADD_FAILURE() << report(GetParam().name, "seed " + std::to_string(seed), ops, *failure, *runner);
        }
    }
    std::printf("model test on %s: %ld sequences of up to %ld steps from seed %ld, %ld operations, %d failing\n",
                GetParam().name.c_str(), run, steps, firstSeed, operations, failures);
}

// ---- the faults found so far, each as the sequence that showed it

// A posted insert taken back by RevertRecord left the view on a freed record.
TEST_P(DataSetModelTest, RevertingAPostedInsertLeavesNoStalePosition) {
    expectAgreement("open none key 7; append N01 F01 10 n1; post; revert; next; edit e1 9; post");
    expectAgreement("open F02 cap -1; insert N02 F02 8 n1; post; revert; revert; last; prior; delete");
}

// CancelUpdates dropped the current posted insert and left RecNo past the
// last record.
TEST_P(DataSetModelTest, CancelUpdatesWhileAPostedInsertIsCurrent) {
    expectAgreement("open F01 cap 7; append N03 F01 12 n1; locate N01; cancelupdates; prior; edit e1 8; post");
    expectAgreement("open F01 cap 7; append N03 F01 12 n1; post; next; cancelupdates; next; last");
}

// A refused insert the reconcile handler cancelled left the cursor past
// the end of an empty data set; Edit then read a record that was not there.
TEST_P(DataSetModelTest, CancelledRefusedInsertLeavesAnEmptySetWithoutARecord) {
    expectAgreement(
        "open nothing key 7; insert R035 F02 9 n1; apply -1 cancel; edit e1 10; delete; append N01 F01 9 n2; post");
    expectAgreement("open F03cap10 key 7; last; append R035 F02 9 n1; apply 0 cancel; edit e1 10; post; apply -1 skip");
}

// Later packets came by position from the table as it is now, so a delete
// shifted them and a condition was not held.
TEST_P(DataSetModelTest, LaterPacketsComeFromTheRowsTheQuerySawWhenItOpened) {
    expectAgreement("open none name 7; locate R004; delete; apply 0 skip; packet; packet; last");
    expectAgreement(
        "open F01 key 7; other-delete R003; other-insert N01 F01 10 o1; other-edit R030 o2; packet; last; reopen; "
        "last");
    expectAgreement(
        "open none cap 7; other-delete R040; other-delete R039; other-delete R038; last; recno 40; edit e1 9; apply -1 "
        "skip");
}

// The providers answer alike: "All" is no condition, an apply stops at
// the first refusal beyond the limit, and a change made meanwhile is
// found by key and FLAG.
TEST_P(DataSetModelTest, ProvidersAgreeOnConditionsRefusalsAndConflicts) {
    expectAgreement("open All key 7; last; first");
    expectAgreement(
        "open F02 key -1; edit e1 9; next; edit e2 10; next; edit e3 11; other-edit R002 o1; other-edit R005 o2; "
        "apply 0 skip; apply 1 skip; apply -1 skip,cancel");
    expectAgreement("open F01 key 7; other-touch R003 t1; locate R003; edit e1 11; apply 0 skip; reopen");
    expectAgreement(
        "open F01 key 7; other-delete R006; locate R006; delete; next; edit e1 8; apply -1 merge,refresh; reopen");
}

}  // namespace corvane::test
