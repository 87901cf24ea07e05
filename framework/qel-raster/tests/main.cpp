// The package's test main. Pango keeps fontconfig patterns in per-process caches that are never
// freed and that the leak checker of sanitizer builds cannot trace to a root; those reports say
// nothing about this package, so they are suppressed here and only here.

#include <gtest/gtest.h>

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
