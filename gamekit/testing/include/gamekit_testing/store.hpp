#pragma once
// A preference store file of each test's own, so documents and switches never leak between tests.
// The store writes on a thread of its own, which makes its folder again should that be gone, so
// what a test stored is written before its folder goes.

#include "qel/testing/scoped_env.hpp"
#include "qel_part_preferences/file.hpp"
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
    void TearDown() override { qel_part_preferences::flush(); }

    const char* app_id_;

    qel::testing::ScopedEnv env_;
    qel::testing::TempDir dir_;
};

// The same for the scope of one test body, the file named by `app_id`.
class StoreFolder {
public:
    explicit StoreFolder(const char* app_id) {
        env_.set("QEL_PREFS_DIR", dir_.path().string());
        env_.set("QEL_APP_ID", app_id);
    }
    StoreFolder(const StoreFolder&) = delete;
    StoreFolder& operator=(const StoreFolder&) = delete;
    ~StoreFolder() { qel_part_preferences::flush(); }

private:
    qel::testing::TempDir dir_;
    qel::testing::ScopedEnv env_;
};

}  // namespace gamekit::test
