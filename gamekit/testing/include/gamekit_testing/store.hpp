#pragma once
// A preference store file of each test's own, so documents and switches never leak between tests.

#include "qel/testing/scoped_env.hpp"
#include "qel/testing/temp_dir.hpp"

#include <gtest/gtest.h>

namespace gamekit::test {

class OwnStore : public ::testing::Test {
protected:
    // `app_id` names the store's file in the test's own folder.
    explicit OwnStore(const char* app_id = "gamekit") : app_id_(app_id) {}

    void SetUp() override {
        env_.set("QEL_PREFS_DIR", dir_.path().string());
        env_.set("QEL_APP_ID", app_id_);
    }

    const char* app_id_;

    qel::testing::ScopedEnv env_;
    qel::testing::TempDir dir_;
};

}  // namespace gamekit::test
