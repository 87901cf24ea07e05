#include "qel_platform_linux/launcher.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dbus_daemon.hpp"
#include "qel/testing/temp_dir.hpp"

namespace qel_platform_linux::launcher {
namespace {

using namespace std::chrono_literals;
using dbus::DbusMessage;
using dbus::DbusValue;

// The dictionary of an update as name -> value, in the order sent.
std::vector<std::pair<std::string, DbusValue>> entries_of(const DbusMessage& message) {
    std::vector<std::pair<std::string, DbusValue>> out;
    if (message.body.size() != 2) return out;
    const auto items = message.body[1].array_items();
    if (!items) return out;
    for (const auto& entry : *items) {
        const auto* pair = entry.get_if<DbusValue::DictEntry>();
        const auto* variant = pair->value->get_if<DbusValue::Variant>();
        out.emplace_back(std::string(*pair->key->as_str()), *variant->inner);
    }
    return out;
}

TEST(Launcher, HashIsFnv1aOfTheBytes) {
    EXPECT_EQ(desktop_id_hash(""), 14695981039346656037ull);
    EXPECT_EQ(desktop_id_hash("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(desktop_id_hash("foobar"), 0x85944171f73967e8ull);
}

TEST(Launcher, IdsWithAndWithoutTheEndingNameOneEntry) {
    struct Case {
        const char* id;
        std::string uri;
        std::string path;
    };
    const std::string prefix = "/com/canonical/unity/launcherentry/";
    const Case cases[] = {
        {"org.example.Quindle.desktop", "application://org.example.Quindle.desktop",
         prefix + std::to_string(desktop_id_hash("org.example.Quindle"))},
        {"org.example.Quindle", "application://org.example.Quindle.desktop",
         prefix + std::to_string(desktop_id_hash("org.example.Quindle"))},
        {".desktop", "application://.desktop", prefix + "14695981039346656037"},
        {"app.DESKTOP", "application://app.DESKTOP.desktop", prefix + std::to_string(desktop_id_hash("app.DESKTOP"))},
        {"desktop", "application://desktop.desktop", prefix + std::to_string(desktop_id_hash("desktop"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const DbusMessage m = update_signal(c.id, {});
        EXPECT_EQ(m.kind, dbus::MessageKind::Signal);
        EXPECT_EQ(m.path, c.path);
        EXPECT_EQ(m.interface, "com.canonical.Unity.LauncherEntry");
        EXPECT_EQ(m.member, "Update");
        ASSERT_EQ(m.body.size(), 2u);
        EXPECT_EQ(m.body[0].as_str(), c.uri);
        EXPECT_EQ(m.body[1].signature(), "a{sv}");
    }
}

TEST(Launcher, PropertiesAlwaysFillFiveEntries) {
    using Entries = std::vector<std::pair<std::string, DbusValue>>;
    const auto entries = [](std::int64_t count, bool count_visible, double progress, bool progress_visible,
                            bool urgent) {
        return Entries{{"count", DbusValue::Int64{count}},
                       {"count-visible", DbusValue::Bool{count_visible}},
                       {"progress", DbusValue::Double{progress}},
                       {"progress-visible", DbusValue::Bool{progress_visible}},
                       {"urgent", DbusValue::Bool{urgent}}};
    };
    struct Case {
        const char* name;
        LauncherProps props;
        Entries expected;
    };
    const Case cases[] = {
        {"nothing set", {}, entries(0, false, 0, false, false)},
        {"count zero is visible", {0, std::nullopt, std::nullopt}, entries(0, true, 0, false, false)},
        {"all set", {42, 0.25, true}, entries(42, true, 0.25, true, true)},
        {"progress above one", {std::nullopt, 1.5, false}, entries(0, false, 1, true, false)},
        {"progress below zero", {std::nullopt, -0.2, std::nullopt}, entries(0, false, 0, true, false)},
        {"progress not a number",
         {std::nullopt, std::numeric_limits<double>::quiet_NaN(), std::nullopt},
         entries(0, false, 0, true, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(entries_of(update_signal("app", c.props)), c.expected);
    }
}

TEST(Launcher, UpdateReachesAListenerOnTheBus) {
    if (!dbus::test::dbus_daemon_installed()) GTEST_SKIP() << "dbus-daemon is not installed";
    qel::testing::TempDir dir;
    dbus::test::PrivateBus bus(dir.path());
    auto app = dbus::Connection::open(bus.address());
    auto dock = dbus::Connection::open(bus.address());
    ASSERT_TRUE(app && dock);
    ASSERT_TRUE(dock->add_match("type='signal',interface='com.canonical.Unity.LauncherEntry'").has_value());
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<DbusMessage> seen;
    dock->add_signal_handler(dbus::MatchRule{}.with_member("Update"),
                             [&](const dbus::Connection&, const DbusMessage& message) {
                                 std::lock_guard lock(mutex);
                                 seen = message;
                                 arrived.notify_all();
                             });

    auto serial = update(*app, "org.example.Quindle.desktop", {3, 0.5, true});
    ASSERT_TRUE(serial.has_value()) << serial.error();
    std::unique_lock lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, 5s, [&] { return seen.has_value(); }));
    EXPECT_EQ(seen->serial, *serial);
    EXPECT_EQ(seen->sender, app->unique_name());
    EXPECT_EQ(seen->body[0].as_str(), "application://org.example.Quindle.desktop");
    EXPECT_EQ(entries_of(*seen)[0].second, DbusValue(DbusValue::Int64{3}));

    lock.unlock();
    bus.kill();
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!app->is_closed() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(update(*app, "x", {}).error(), dbus::DbusError(dbus::DbusError::Closed{}));
}

}  // namespace
}  // namespace qel_platform_linux::launcher
