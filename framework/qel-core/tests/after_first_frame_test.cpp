#include "qel_core/tasks/after_first_frame.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel_test/fresh_thread.hpp"

namespace present = qel_core::present;

namespace {

// With nobody to tell of a first frame (a tree with no window), nothing waits.
TEST(AfterFirstFrame, WorkRunsAtOnceWhereNoFirstFrameIsExpected) {
    qel_test::on_fresh_thread([] {
        std::vector<std::string> ran;
        EXPECT_FALSE(present::first_frame_pending());
        present::after_first_frame([&] { ran.push_back("now"); });
        EXPECT_EQ(ran, std::vector<std::string>{"now"});
    });
}

// Work asked for before the frame waits for it and then runs in order, work it asks for in turn runs
// at once, work asked for after the frame does not wait, and a window built later holds work again.
TEST(AfterFirstFrame, WorkWaitsForTheExpectedFrameAndThenRunsInOrder) {
    qel_test::on_fresh_thread([] {
        std::vector<std::string> ran;
        present::expect_first_frame();
        EXPECT_TRUE(present::first_frame_pending());
        present::after_first_frame([&] {
            ran.push_back("first");
            present::after_first_frame([&] { ran.push_back("asked by the first"); });
        });
        present::after_first_frame([&] { ran.push_back("second"); });
        present::after_first_frame({});
        EXPECT_TRUE(ran.empty());

        present::first_frame_shown();
        EXPECT_EQ(ran, (std::vector<std::string>{"first", "asked by the first", "second"}));
        EXPECT_FALSE(present::first_frame_pending());

        present::after_first_frame([&] { ran.push_back("after"); });
        EXPECT_EQ(ran.back(), "after");

        // A window built later holds work until its own first frame.
        present::expect_first_frame();
        present::after_first_frame([&] { ran.push_back("later"); });
        EXPECT_EQ(ran.back(), "after");
        present::first_frame_shown();
        EXPECT_EQ(ran.back(), "later");
    });
}

}  // namespace
