#pragma once

// Saving, conflicts and reconciling of client data sets, run against every
// provider: in memory, in memory behind the encoded members of the server
// object, and the real application server over loopback. Each backend
// serves pvdMain with rows shaped like the server's demo resources (MB001
// "R001".., MB002 name, MB003 factory F01/F02/F03, MB004 capacity, FLAG),
// keyed by MB001; the tests assert what a client sees, reconcile codes
// included, so both providers must answer alike.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "platform/db/ClientDataSet.h"

namespace corvane::test {

class SavingBackend {
public:
    virtual ~SavingBackend() = default;
    // Points the data set at pvdMain on a connection of its own (a session
    // of its own on the server), as another user would have.
    virtual void connect(db::ClientDataSet& cds) = 0;
};

struct BackendMaker {
    std::string name;
    std::function<std::unique_ptr<SavingBackend>()> make;
    friend std::ostream& operator<<(std::ostream& out, const BackendMaker& maker) { return out << maker.name; }
};

// Appends and posts a resource with FLAG 1 (the other fields left empty).
void appendResource(db::ClientDataSet& cds, const std::string& key, const std::string& name,
                    const std::string& factory);

// Names each instance after its backend.
inline std::string backendName(const ::testing::TestParamInfo<BackendMaker>& info) { return info.param.name; }

class SavingTest : public ::testing::TestWithParam<BackendMaker> {
protected:
    void SetUp() override;
    // cds on pvdMain of a connection of its own, every row of the condition
    // fetched, in key order.
    void open(db::ClientDataSet& cds, const std::string& where);
    static std::string keyIs(const std::string& key) { return "MPSMB.MB001='" + key + "'"; }
    // The field of the stored row, read afresh; nullopt when no row has the key.
    std::optional<Variant> stored(const std::string& key, const std::string& field);
    // Another user saves a new name (FLAG one up, as a client stamps it),
    // or deletes the row, meanwhile.
    void saveMeanwhile(const std::string& key, const std::string& name);
    void deleteMeanwhile(const std::string& key);

    std::unique_ptr<SavingBackend> backend;
};

}  // namespace corvane::test
