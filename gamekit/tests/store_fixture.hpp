#pragma once
// A preference store file of each test's own, so documents and switches never leak between tests.

#include <gtest/gtest.h>

#include "qel/testing/scoped_env.hpp"
#include "qel/testing/temp_dir.hpp"

namespace gamekit::test {

class OwnStore : public ::testing::Test {
protected:
    void SetUp() override {
        env_.set("QEL_PREFS_DIR", dir_.path().string());
        env_.set("QEL_APP_ID", "gamekit");
    }

    qel::testing::ScopedEnv env_;
    qel::testing::TempDir dir_;
};

}  // namespace gamekit::test
