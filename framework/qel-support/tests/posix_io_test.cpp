#include "qel/posix_io.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "qel/env.hpp"

namespace {

TEST(WriteAll, EveryByteArrivesAndAGoneSocketPeerIsEpipeNotASignal) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    qel::Fd writer(ends[0]);
    qel::Fd reader(ends[1]);

    EXPECT_EQ(qel::write_all_reporting(writer.get(), "hello", qel::Descriptor::Socket), 0);
    char got[8] = {};
    ASSERT_EQ(::read(reader.get(), got, sizeof got), 5);
    EXPECT_EQ(std::string(got, 5), "hello");

    // With the reader gone a plain write would raise SIGPIPE and end the test program.
    ASSERT_TRUE(reader.close());
    EXPECT_EQ(qel::write_all_reporting(writer.get(), "again", qel::Descriptor::Socket), EPIPE);
    EXPECT_EQ(qel::write_all_reporting(-1, "x"), EBADF);
    EXPECT_FALSE(qel::write_all(-1, "x"));
}

TEST(TextEnv, UnsetAndMalformedValuesAreAbsentEmptyIsSet) {
    ::unsetenv("QEL_TEXT_ENV_PROBE");
    EXPECT_FALSE(qel::text_env("QEL_TEXT_ENV_PROBE"));
    ::setenv("QEL_TEXT_ENV_PROBE", "", 1);
    EXPECT_EQ(qel::text_env("QEL_TEXT_ENV_PROBE"), std::string_view());
    ::setenv("QEL_TEXT_ENV_PROBE", "caf\xC3\xA9", 1);
    EXPECT_EQ(qel::text_env("QEL_TEXT_ENV_PROBE"), "caf\xC3\xA9");
    ::setenv("QEL_TEXT_ENV_PROBE", "caf\xC3", 1);
    EXPECT_FALSE(qel::text_env("QEL_TEXT_ENV_PROBE"));
    ::unsetenv("QEL_TEXT_ENV_PROBE");
}

}  // namespace
