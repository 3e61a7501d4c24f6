#pragma once

// Runs sequences of data-set operations on a real client data set and on
// the reference model side by side, compares after every step what the
// client shows (and, after saving, the provider's table), and shrinks a
// failing sequence to a short one that still fails.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ModelOps.h"
#include "ReferenceModel.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/MemoryProvider.h"

namespace corvane::test {

// The provider a model test runs against: pvdMain keyed by MB001, with
// the columns MB001, MB002, MB003, MB004 and FLAG at least.
class ModelBackend {
public:
    enum class User { Client, Other, Checker };
    virtual ~ModelBackend() = default;
    // Points cds at pvdMain through the user's connection (the same one
    // each time; one session per user on the server).
    virtual void connect(db::ClientDataSet& cds, User user) = 0;
    // Puts the table back to the rows every sequence starts from
    // (baselineRows(); FLAG may have moved on).
    virtual void restoreBaseline() = 0;
    virtual model::SavingRules savingRules() const { return {}; }
};

struct ModelBackendMaker {
    std::string name;
    std::function<std::unique_ptr<ModelBackend>()> make;
    int sequences = 0;  // random sequences in the default test run
    friend std::ostream& operator<<(std::ostream& out, const ModelBackendMaker& maker) { return out << maker.name; }
};

// R001..R040 as the application server's demo data holds them, FLAG 1.
std::vector<model::Row> baselineRows();
// The same as a table of the in-memory provider (texts in UTF-16): the
// server's demo resources in small, for every test on that provider.
db::MemoryProvider::Table baselineTable();
// Restores the baseline through the checker's connection: removes, mends
// and adds rows as a client would, in one apply.
void restoreThroughClient(ModelBackend& backend);

struct ModelFailure {
    std::size_t step = 0;  // 0-based
    std::string message;   // the step, a colon, what disagreed
    // The kind of disagreement: the step's op and what disagreed first
    // ("cancelupdates: RecNo"), so shrinking keeps to the same fault.
    std::string signature() const;
};

class ModelRunner {
public:
    explicit ModelRunner(ModelBackend& backend) : backend_(backend) {}

    // Runs the sequence from the baseline; the first disagreement, if any.
    std::optional<ModelFailure> run(const std::vector<model::Op>& ops);
    // A shorter sequence that fails the same way: steps after the failure
    // are cut and runs of steps dropped while it keeps failing so (at most
    // maxRuns further runs).
    std::vector<model::Op> shrink(std::vector<model::Op> ops, const ModelFailure& failure, int maxRuns = 300);

private:
    class Session;
    ModelBackend& backend_;
};

}  // namespace corvane::test
