// Status items on a private session bus: the core's list becomes items with their menus, a click
// from the host reaches the app as a command, and the list is reconciled by id.

#include <glib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../../qel-platform-linux/tests/dbus_daemon.hpp"
#include "qel_platform_linux/dbus_connection.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/shell_tray.hpp"
#include "qel_test/main_loop.hpp"

namespace qel_toolkit_gtk {
namespace {

namespace tray = shell::tray;
using qel_core::menu::MenuAction;
using qel_core::menu::MenuItem;
using qel_platform_linux::dbus::DbusValue;

MenuAction action(std::string label, std::uint64_t command,
                  qel_core::menu::StandardAction role = qel_core::menu::kNoStandardAction) {
    MenuAction result;
    result.label = std::move(label);
    result.command = command;
    result.standard_action = role;
    return result;
}

std::string text_of(const std::vector<DbusValue>& values) {
    std::ostringstream out;
    for (const DbusValue& value : values) out << value << ' ';
    return out.str();
}

TEST(TrayMenu, EveryEntryTakesAnIdAndOnlyEntriesThatActAreExported) {
    std::vector<MenuItem> menu = {MenuItem::separator(), action("Open", 7),
                                  action("Inert", 0, qel_core::menu::StandardAction::SelectAll),
                                  action("", 0, qel_core::menu::StandardAction::Quit)};
    std::int32_t next_id = 1;
    std::vector<tray::TrayAction> actions;
    auto entries = tray::build_tray_menu(menu, next_id, actions);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(entries[0].separator);
    EXPECT_EQ(entries[1].id, 2);
    EXPECT_EQ(entries[1].label, "Open");
    // The item left out still used id 3.
    EXPECT_EQ(entries[2].id, 4);
    EXPECT_EQ(entries[2].label, "Quit");
    EXPECT_EQ(actions, (std::vector<tray::TrayAction>{{2, tray::TrayAction::Kind::Run, 7},
                                                      {4, tray::TrayAction::Kind::Quit, 0}}));
}

class TrayOnPrivateBus : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("qel-tray-gtk-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        bus_ = std::make_unique<qel_platform_linux::dbus::test::PrivateBus>(dir_);
        ASSERT_FALSE(bus_->address().empty()) << "no dbus-daemon";
        const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (old != nullptr) saved_address_ = old;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().c_str(), 1);
        set_event_sink([this](std::uint64_t target, qel_core::NativeEvent event) {
            if (event.kind == qel_core::EventKind::MenuAction && event.as<std::uint64_t>() != nullptr)
                commands_.push_back({target, *event.as<std::uint64_t>()});
        });
    }
    void TearDown() override {
        tray::update_status_item({});
        set_event_sink(nullptr);
        if (saved_address_) {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", saved_address_->c_str(), 1);
        } else {
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
        bus_.reset();
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path dir_;
    std::unique_ptr<qel_platform_linux::dbus::test::PrivateBus> bus_;
    std::optional<std::string> saved_address_;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> commands_;
};

TEST_F(TrayOnPrivateBus, TheItemAppearsWithItsMenuAndAClickBecomesACommand) {
    tray::StatusItemSpec spec;
    spec.id = "main";
    spec.tooltip = "Quindle tip";
    spec.menu = {action("Open", 7), MenuItem::separator(), action("", 0, qel_core::menu::StandardAction::Quit)};
    tray::update_status_item({spec});
    auto shown = tray::shown_status_items();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "main");
    EXPECT_EQ(shown[0].second.rfind("org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-", 0), 0u);

    auto host = qel_platform_linux::dbus::Connection::open(bus_->address());
    ASSERT_TRUE(host.has_value());
    const std::string& name = shown[0].second;
    // An empty title shows the tool tip.
    auto title = host->call(name, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                            {DbusValue::String{"org.kde.StatusNotifierItem"}, DbusValue::String{"Title"}});
    ASSERT_TRUE(title.has_value());
    EXPECT_NE(text_of(*title).find("Quindle tip"), std::string::npos) << text_of(*title);
    auto layout = host->call(name, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                             {DbusValue::Int32{0}, DbusValue::Int32{-1}, DbusValue::Array{"s", {}}});
    ASSERT_TRUE(layout.has_value());
    EXPECT_NE(text_of(*layout).find("Open"), std::string::npos) << text_of(*layout);
    EXPECT_NE(text_of(*layout).find("Quit"), std::string::npos) << text_of(*layout);

    // The host clicks "Open" (id 1): the app hears command 7 on the UI thread.
    auto clicked = host->call(name, "/MenuBar", "com.canonical.dbusmenu", "Event",
                              {DbusValue::Int32{1}, DbusValue::String{"clicked"},
                               DbusValue::variant(DbusValue::Int32{0}), DbusValue::UInt32{0}});
    ASSERT_TRUE(clicked.has_value());
    // The reader thread posts the click to the main context.
    EXPECT_TRUE(qel_test::wait_until("the click heard on the UI thread", [&] { return !commands_.empty(); }));
    EXPECT_EQ(commands_, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{qel_core::kAppTarget, 7}}));

    // Listed again unchanged: the same item; listed empty: gone from the bus.
    tray::update_status_item({spec});
    EXPECT_EQ(tray::shown_status_items(), shown);
    tray::update_status_item({});
    EXPECT_TRUE(tray::shown_status_items().empty());
    EXPECT_FALSE(host->name_has_owner(name));
}

}  // namespace
}  // namespace qel_toolkit_gtk
