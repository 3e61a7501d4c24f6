#pragma once

// The model test of client data sets, run against every provider (each
// instantiates it with its backends): random sequences of operations
// checked step by step against the reference model, and the sequences of
// faults found so far as named cases.
//
// Environment: CORVANE_DATASET_SEQUENCES (how many random sequences;
// the default is the backend's), CORVANE_DATASET_STEPS (steps per sequence,
// 40), CORVANE_DATASET_SEED (the first seed, 1), CORVANE_DATASET_REPLAY (a
// sequence as printed by a failure: only that one runs).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ModelRunner.h"

namespace corvane::test {

inline std::string modelBackendName(const ::testing::TestParamInfo<ModelBackendMaker>& info) { return info.param.name; }

class DataSetModelTest : public ::testing::TestWithParam<ModelBackendMaker> {
protected:
    void SetUp() override;
    // Runs the sequence and fails the test with the model's disagreement.
    void expectAgreement(const std::string& script);

    std::unique_ptr<ModelBackend> backend;
    std::unique_ptr<ModelRunner> runner;
};

}  // namespace corvane::test
