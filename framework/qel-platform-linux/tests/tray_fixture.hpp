#pragma once
// What the tray tests share: a private bus with the app's connection, a host that calls the item on
// its own socket (so it can leave the interface out, as hosts do), a stand-in watcher and a recorder
// of the events the app receives.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <ostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dbus_daemon.hpp"
#include "qel/testing/scoped_env.hpp"
#include "qel/testing/temp_dir.hpp"
#include "qel_platform_linux/dbus_connection.hpp"
#include "qel_platform_linux/dbus_message.hpp"
#include "qel_platform_linux/dbus_transport.hpp"
#include "qel_platform_linux/dbus_value.hpp"
#include "qel_platform_linux/tray.hpp"

namespace qel_platform_linux::tray::test {

inline constexpr const char* PROPERTIES = "org.freedesktop.DBus.Properties";
// How a refused call's error reads in the tests' replies.
inline const std::string INVALID_ARGS = "org.freedesktop.DBus.Error.InvalidArgs | ";

using namespace std::chrono_literals;
using dbus::MessageKind;

// A method's answer as the host sees it: the reply body, or "error name | message".
struct Answer {
    std::vector<DbusValue> body;
    std::optional<std::string> error;

    bool ok() const { return !error; }
};

inline std::ostream& operator<<(std::ostream& out, const Answer& answer) {
    if (answer.error) return out << "error " << *answer.error;
    out << "reply";
    for (const auto& value : answer.body) out << " " << value;
    return out;
}

// A tray host speaking on its own socket.
class Host {
public:
    explicit Host(const std::string& address) {
        auto socket = dbus::connect_address(address);
        if (!socket) {
            ADD_FAILURE() << socket.error();
            return;
        }
        socket_ = std::move(*socket);
        EXPECT_TRUE(dbus::authenticate(socket_).has_value());
        Answer hello = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello");
        if (hello.ok() && !hello.body.empty() && hello.body[0].as_str()) unique_name_ = *hello.body[0].as_str();
    }

    const std::string& unique_name() const { return unique_name_; }

    Answer call(const std::string& destination, const std::string& path, std::optional<std::string> interface,
                const std::string& member, std::vector<DbusValue> body = {}) {
        DbusMessage message = DbusMessage::method_call(destination, path, "", member, std::move(body));
        message.interface = std::move(interface);
        message.serial = next_serial_++;
        auto bytes = dbus::encode_message(message);
        if (!bytes) return Answer{{}, "<not encoded: " + bytes.error().to_string() + ">"};
        if (!dbus::write_message(socket_, *bytes)) return Answer{{}, "<not sent>"};
        for (;;) {
            auto raw = dbus::read_message(socket_);
            if (!raw) return Answer{{}, "<no reply: " + raw.error().to_string() + ">"};
            auto reply = dbus::decode_message(*raw);
            if (!reply || reply->reply_serial != message.serial) continue;
            if (reply->kind != MessageKind::Error) return Answer{reply->body, std::nullopt};
            std::string text = reply->error_name.value_or("");
            if (!reply->body.empty() && reply->body[0].as_str()) text += " | " + std::string(*reply->body[0].as_str());
            return Answer{{}, text};
        }
    }

private:
    dbus::Socket socket_;
    std::uint32_t next_serial_ = 1;
    std::string unique_name_;
};

// What a handler running on a reader thread records and a test waits for. Held by the handler too,
// so that a late message never reaches a recorder that is gone.
template <class T>
class Inbox {
public:
    void put(T item) {
        {
            std::lock_guard lock(mutex_);
            items_.push_back(std::move(item));
        }
        arrived_.notify_all();
    }
    // Waits (at most a few seconds, against a hung test) until `count` items have come.
    std::vector<T> wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, 5s, [&] { return items_.size() >= count; });
        return items_;
    }
    std::vector<T> items() {
        std::lock_guard lock(mutex_);
        return items_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<T> items_;
};

// A status-notifier watcher that records who registered which item.
class Watcher {
public:
    struct Registration {
        std::string sender;
        std::string item;
        bool operator==(const Registration&) const = default;
    };

    // `refuse`: answer every registration with an error.
    explicit Watcher(const Connection& connection, bool refuse = false) : connection_(connection) {
        auto exported =
            connection_.export_object(WATCHER_PATH, [inbox = inbox_, refuse](const MethodCall& call) -> MethodResult {
                if (call.interface != WATCHER_NAME || call.member != "RegisterStatusNotifierItem") {
                    return std::unexpected(dbus::unknown_method(call));
                }
                const auto text = call.body.size() == 1 ? call.body[0].as_str() : std::nullopt;
                inbox->put({call.sender.value_or(""), text ? std::string(*text) : "<bad body>"});
                if (refuse) return std::unexpected(dbus::MethodError{"com.example.Refused", "not today"});
                return std::vector<DbusValue>{};
            });
        EXPECT_TRUE(exported.has_value());
    }
    ~Watcher() { connection_.unexport(WATCHER_PATH); }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    void take_name() { EXPECT_EQ(connection_.request_name(WATCHER_NAME, 4), 1u); }
    void quit() { EXPECT_TRUE(connection_.release_name(WATCHER_NAME).has_value()); }

    std::vector<Registration> wait_for(std::size_t count) { return inbox_->wait_for(count); }
    std::vector<Registration> registrations() { return inbox_->items(); }

private:
    Connection connection_;
    std::shared_ptr<Inbox<Registration>> inbox_ = std::make_shared<Inbox<Registration>>();
};

// Signals of one interface as another connection on the bus receives them.
class SignalListener {
public:
    SignalListener(const Connection& connection, const std::string& interface) : connection_(connection) {
        EXPECT_TRUE(connection_.add_match("type='signal',interface='" + interface + "'").has_value());
        handler_id_ = connection_.add_signal_handler(
            dbus::MatchRule{}.with_interface(interface),
            [inbox = inbox_](const Connection&, const DbusMessage& signal) { inbox->put(signal); });
    }
    ~SignalListener() { connection_.remove_signal_handler(handler_id_); }
    SignalListener(const SignalListener&) = delete;
    SignalListener& operator=(const SignalListener&) = delete;

    std::vector<DbusMessage> wait_for(std::size_t count) { return inbox_->wait_for(count); }

private:
    Connection connection_;
    std::shared_ptr<Inbox<DbusMessage>> inbox_ = std::make_shared<Inbox<DbusMessage>>();
    std::uint64_t handler_id_ = 0;
};

class TrayBus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!dbus::test::dbus_daemon_installed()) GTEST_SKIP() << "dbus-daemon is not installed";
        if (std::filesystem::exists("/.flatpak-info")) GTEST_SKIP() << "running inside a Flatpak sandbox";
        env_.unset("SNAP");
        bus_.emplace(dir_.path());
        ASSERT_FALSE(bus_->address().empty()) << "the daemon printed no address";
        app_ = open();
        ASSERT_TRUE(app_.has_value());
        host_.emplace(bus_->address());
    }

    std::optional<Connection> open() {
        auto connection = Connection::open(bus_->address());
        if (!connection) {
            ADD_FAILURE() << connection.error();
            return std::nullopt;
        }
        return std::move(*connection);
    }

    static TrayState initial_state() {
        TrayState state;
        state.id = "quindle";
        state.title = "Quindle";
        state.icon_name = "quindle-tray";
        state.pixmaps = {Pixmap{1, 1, {0x80FF0000u}}};
        return state;
    }

    EventHandler recorder() {
        return [events = events_](const TrayEvent& event) { events->put(event); };
    }
    // The item's handler runs before the host gets its reply, so after a call this is complete.
    std::vector<TrayEvent> events() { return events_->items(); }

    std::expected<TrayItem, DbusError> register_app(std::vector<MenuItem> menu = {}) {
        return register_item(*app_, initial_state(), std::move(menu), recorder());
    }

    // A call from the host to the app's object at `path`.
    Answer call(const std::string& path, std::optional<std::string> interface, const std::string& member,
                std::vector<DbusValue> body = {}) {
        return host_->call(app_->unique_name(), path, std::move(interface), member, std::move(body));
    }

    std::shared_ptr<Inbox<TrayEvent>> events_ = std::make_shared<Inbox<TrayEvent>>();
    qel::testing::ScopedEnv env_;
    qel::testing::TempDir dir_;
    std::optional<dbus::test::PrivateBus> bus_;
    std::optional<Connection> app_;
    std::optional<Host> host_;
};

inline DbusValue s(std::string text) { return DbusValue::String{std::move(text)}; }
inline DbusValue i(std::int32_t value) { return DbusValue::Int32{value}; }
inline DbusValue u(std::uint32_t value) { return DbusValue::UInt32{value}; }
inline DbusValue b(bool value) { return DbusValue::Bool{value}; }
inline DbusValue strings(std::vector<std::string> texts) {
    DbusValue::Array array{"s", {}};
    for (auto& text : texts) array.items.push_back(s(std::move(text)));
    return array;
}
inline DbusValue ints(std::vector<std::int32_t> values) {
    DbusValue::Array array{"i", {}};
    for (const auto value : values) array.items.push_back(i(value));
    return array;
}

}  // namespace qel_platform_linux::tray::test
