// Linked into every test program that needs a display. A display test that cannot open its display
// has not run: it must fail, and say why. Left to the suites, the failure of GTK's start in a
// suite's set-up makes the test framework report every case of the suite skipped, which CTest then
// counts as skipped, not failed.

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

// Weak: a program filed with the display tests that never links GTK (one that lays out on a recording
// tree) opens no display, and nothing is checked for it.
extern "C" int gtk_init_check(void) __attribute__((weak));

namespace {

class DisplayRequired : public ::testing::Environment {
public:
    void SetUp() override {
        if (gtk_init_check == nullptr || gtk_init_check() != 0) return;
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "this display test cannot open the display %s%s%s, so it did not run\n",
                     display != nullptr ? "\"" : "", display != nullptr ? display : "(DISPLAY is not set)",
                     display != nullptr ? "\"" : "");
        std::fflush(stderr);
        // Not a gtest failure: a failed global set-up is reported as every case skipped.
        std::_Exit(1);
    }
};

[[maybe_unused]] ::testing::Environment* const kDisplayRequired =
    ::testing::AddGlobalTestEnvironment(new DisplayRequired);

}  // namespace
