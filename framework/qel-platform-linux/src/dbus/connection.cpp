#include "qel_platform_linux/dbus_connection.hpp"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "qel/log.hpp"
#include "qel_platform_linux/dbus_transport.hpp"

namespace qel_platform_linux::dbus {

// Named rather than anonymous: the connection class below holds these types, and a class with
// members of anonymous types may only live in the file the compiler was given.
namespace connection_internals {

constexpr std::string_view LOG_TARGET = "qel_platform_linux::dbus";
constexpr std::string_view BUS_NAME = "org.freedesktop.DBus";
constexpr std::string_view BUS_PATH = "/org/freedesktop/DBus";
constexpr std::string_view BUS_INTERFACE = "org.freedesktop.DBus";
constexpr std::string_view PEER_INTERFACE = "org.freedesktop.DBus.Peer";
constexpr std::string_view INTROSPECTABLE_INTERFACE = "org.freedesktop.DBus.Introspectable";

// Org.freedesktop.DBus.Peer, answered at every path whatever is exported there.
MethodResult answer_peer(std::string_view member) {
    if (member == "Ping") return std::vector<DbusValue>{};
    if (member == "GetMachineId") {
        static const std::filesystem::path files[] = {"/etc/machine-id", "/var/lib/dbus/machine-id"};
        if (auto id = read_machine_id(files)) return std::vector<DbusValue>{DbusValue::String{std::move(*id)}};
        return std::unexpected(MethodError{std::string(ERROR_FAILED), "no machine id"});
    }
    return std::unexpected(MethodError{std::string(ERROR_UNKNOWN_METHOD),
                                       "no method " + std::string(PEER_INTERFACE) + "." + std::string(member)});
}

// One caller's wait for one reply. The pending-replies table holds a
// `ReplySender`; the caller waits on the shared slot. Destroying the sender
// without sending wakes the caller as closed.
struct ReplySlot {
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<DbusMessage> reply;
    // Set instead of `reply` when the reply came but could not be read.
    std::optional<DbusError> failure;
    bool dropped = false;
};

class ReplySender {
public:
    explicit ReplySender(std::shared_ptr<ReplySlot> slot) : slot_(std::move(slot)) {}
    ReplySender(ReplySender&&) noexcept = default;
    ReplySender& operator=(ReplySender&& other) noexcept {
        if (this != &other) {
            drop();
            slot_ = std::move(other.slot_);
        }
        return *this;
    }
    ReplySender(const ReplySender&) = delete;
    ReplySender& operator=(const ReplySender&) = delete;
    ~ReplySender() { drop(); }

    void send(DbusMessage message) {
        if (!slot_) return;
        {
            std::lock_guard lock(slot_->mutex);
            slot_->reply = std::move(message);
        }
        slot_->ready.notify_all();
        slot_.reset();
    }

    void fail(DbusError error) {
        if (!slot_) return;
        {
            std::lock_guard lock(slot_->mutex);
            slot_->failure = std::move(error);
        }
        slot_->ready.notify_all();
        slot_.reset();
    }

private:
    void drop() {
        if (!slot_) return;
        {
            std::lock_guard lock(slot_->mutex);
            slot_->dropped = true;
        }
        slot_->ready.notify_all();
        slot_.reset();
    }

    std::shared_ptr<ReplySlot> slot_;
};

struct SignalEntry {
    MatchRule rule;
    std::uint64_t id = 0;
    std::shared_ptr<const SignalHandler> handler;
};

DbusError remote_error(const DbusMessage& reply, bool with_message) {
    std::string message;
    if (with_message && !reply.body.empty()) {
        if (auto text = reply.body.front().as_str()) message = std::string(*text);
    }
    return DbusError(DbusError::Remote{reply.error_name.value_or(std::string()), std::move(message)});
}

void name_this_thread() {
    // The kernel keeps at most 15 bytes of a thread name.
    const std::string name(READER_THREAD_NAME.substr(0, 15));
    (void)::pthread_setname_np(::pthread_self(), name.c_str());
}

// Says Hello on `reader` / `writer` and answers the unique name.
std::expected<std::string, DbusError> say_hello(const Socket& writer, const Socket& reader) {
    DbusMessage hello =
        DbusMessage::method_call(std::string(BUS_NAME), std::string(BUS_PATH), std::string(BUS_INTERFACE), "Hello");
    hello.flags = 0;
    hello.serial = 1;
    auto bytes = encode_message(hello);
    if (!bytes) return std::unexpected(bytes.error());
    if (auto written = write_message(writer, *bytes); !written) return std::unexpected(written.error());
    for (;;) {
        auto raw = read_message(reader);
        if (!raw) return std::unexpected(raw.error());
        auto message = decode_message(*raw);
        if (!message) return std::unexpected(message.error());
        // The bus may send signals before its reply.
        if (message->reply_serial != 1u) continue;
        if (message->kind == MessageKind::Error) return std::unexpected(remote_error(*message, false));
        if (!message->body.empty()) {
            if (const auto* name = message->body.front().get_if<DbusValue::String>()) return name->text;
        }
        return std::unexpected(DbusError::protocol("Hello returned no name"));
    }
}

}  // namespace connection_internals

using namespace connection_internals;

// ---- the shared connection ----

class DbusConnection {
public:
    DbusConnection(std::string unique_name, Socket shutdown_handle, Socket write_handle)
        : unique_name_(std::move(unique_name)),
          shutdown_handle_(std::move(shutdown_handle)),
          write_handle_(std::move(write_handle)) {}

    ~DbusConnection() {
        // Ends the reader thread's waiting read; it then finds no connection and
        // ends.
        shutdown_handle_.shutdown();
    }

    DbusConnection(const DbusConnection&) = delete;
    DbusConnection& operator=(const DbusConnection&) = delete;

    static std::expected<Connection, DbusError> open(std::string_view address) {
        auto socket = connect_address(address);
        if (!socket) return std::unexpected(socket.error());
        if (auto authenticated = authenticate(*socket); !authenticated) return std::unexpected(authenticated.error());
        auto reader_handle = socket->duplicate();
        if (!reader_handle) return std::unexpected(reader_handle.error());
        auto shutdown_handle = socket->duplicate();
        if (!shutdown_handle) return std::unexpected(shutdown_handle.error());
        auto hello_handle = socket->duplicate();
        if (!hello_handle) return std::unexpected(hello_handle.error());

        auto name = say_hello(*socket, *hello_handle);
        if (!name) return std::unexpected(name.error());
        if (auto cleared = socket->set_receive_timeout(std::chrono::milliseconds(0)); !cleared) {
            return std::unexpected(cleared.error());
        }

        auto inner =
            std::make_shared<DbusConnection>(std::move(*name), std::move(*shutdown_handle), std::move(*socket));
        std::weak_ptr<DbusConnection> weak = inner;
        try {
            std::thread reader([weak, handle = std::move(*reader_handle)]() mutable {
                run_reader(std::move(weak), std::move(handle));
            });
            inner->reader_id_.store(reader.get_id());
            reader.detach();
        } catch (const std::system_error& error) {
            // `inner` goes here, shutting the socket down; the reader's descriptor
            // went with the thread object that could not start.
            return std::unexpected(DbusError::socket(error.code()));
        }
        return Connection(std::move(inner));
    }

    const std::string& unique_name() const { return unique_name_; }

    std::uint32_t take_serial() {
        for (;;) {
            const std::uint32_t serial = next_serial_.fetch_add(1);
            if (serial != 0) return serial;
        }
    }

    void set_next_serial(std::uint32_t serial) { next_serial_.store(serial); }

    bool is_closed() const {
        std::lock_guard lock(state_);
        return closed_;
    }

    bool on_reader_thread() const { return reader_id_.load() == std::this_thread::get_id(); }

    std::expected<std::uint32_t, DbusError> send(DbusMessage message) {
        if (is_closed()) return std::unexpected(DbusError(DbusError::Closed{}));
        message.serial = take_serial();
        auto bytes = encode_message(message);
        if (!bytes) return std::unexpected(bytes.error());
        if (auto written = write(*bytes); !written) return std::unexpected(written.error());
        return message.serial;
    }

    std::expected<std::vector<DbusValue>, DbusError> call(DbusMessage message, std::chrono::nanoseconds timeout) {
        if (on_reader_thread()) return std::unexpected(DbusError(DbusError::ReaderThread{}));
        message.flags = 0;
        message.serial = take_serial();
        auto bytes = encode_message(message);
        if (!bytes) return std::unexpected(bytes.error());

        auto slot = std::make_shared<ReplySlot>();
        {
            std::lock_guard lock(state_);
            if (closed_) return std::unexpected(DbusError(DbusError::Closed{}));
            // Replacing an entry (only after the serial counter wrapped onto one
            // still awaited) wakes the older caller as closed.
            pending_.insert_or_assign(message.serial, ReplySender(slot));
        }
        if (auto written = write(*bytes); !written) {
            forget(message.serial);
            return std::unexpected(written.error());
        }

        std::unique_lock wait(slot->mutex);
        const auto settled = [&] { return slot->reply.has_value() || slot->failure.has_value() || slot->dropped; };
        if (!slot->ready.wait_for(wait, timeout, settled)) {
            wait.unlock();
            forget(message.serial);
            // The reply may have come between the time-out and taking the entry out.
            wait.lock();
            if (!slot->reply && !slot->failure) return std::unexpected(DbusError(DbusError::TimedOut{}));
        }
        if (slot->failure) return std::unexpected(std::move(*slot->failure));
        if (!slot->reply) return std::unexpected(DbusError(DbusError::Closed{}));
        DbusMessage reply = std::move(*slot->reply);
        if (reply.kind == MessageKind::Error) return std::unexpected(remote_error(reply, true));
        return std::move(reply.body);
    }

    std::uint64_t add_signal_handler(MatchRule rule, SignalHandler handler) {
        std::lock_guard lock(state_);
        const std::uint64_t id = next_handler_id_++;
        signal_handlers_.push_back(
            SignalEntry{std::move(rule), id, std::make_shared<const SignalHandler>(std::move(handler))});
        return id;
    }

    void remove_signal_handler(std::uint64_t id) {
        std::vector<SignalEntry> removed;  // destroyed after the lock is released
        std::lock_guard lock(state_);
        std::erase_if(signal_handlers_, [&](SignalEntry& entry) {
            if (entry.id != id) return false;
            removed.push_back(std::move(entry));
            return true;
        });
    }

private:
    std::expected<void, DbusError> write(const std::vector<std::uint8_t>& bytes) {
        std::lock_guard lock(writer_);
        return write_message(write_handle_, bytes);
    }

    void forget(std::uint32_t serial) {
        std::optional<ReplySender> entry;
        std::lock_guard lock(state_);
        if (auto found = pending_.find(serial); found != pending_.end()) {
            entry.emplace(std::move(found->second));
            pending_.erase(found);
        }
        // `entry` is destroyed after the lock is released; its drop mark is ignored
        // by the caller, who reads the slot itself.
    }

    void mark_closed() {
        std::map<std::uint32_t, ReplySender> pending;
        {
            std::lock_guard lock(state_);
            closed_ = true;
            pending.swap(pending_);
        }
        // `pending` goes here, waking every waiting caller as closed.
    }

    // The waiting caller's entry for `reply_serial`, taken out of the table.
    std::optional<ReplySender> take_pending(std::uint32_t reply_serial) {
        std::optional<ReplySender> entry;
        std::lock_guard lock(state_);
        if (auto found = pending_.find(reply_serial); found != pending_.end()) {
            entry.emplace(std::move(found->second));
            pending_.erase(found);
        }
        return entry;
    }

    void deliver_reply(DbusMessage message) {
        if (!message.reply_serial) return;
        if (auto entry = take_pending(*message.reply_serial)) entry->send(std::move(message));
    }

    // A message that did not decode (`error_name` says why, in D-Bus terms). A
    // call is answered with that error, and a reply whose header still names
    // the call it answers fails that call, so that no caller waits out its
    // time-out for an answer that will never come. Anything else is dropped.
    void refuse_undecodable(const Connection& handle, std::span<const std::uint8_t> raw, std::string_view error_name,
                            const std::string& reason) {
        auto header = decode_message_header(raw);
        if (!header) return;
        if (header->kind == MessageKind::MethodCall) {
            if ((header->flags & FLAG_NO_REPLY_EXPECTED) != 0) return;
            const MethodResult refusal =
                std::unexpected(MethodError{std::string(error_name), "the call could not be decoded: " + reason});
            (void)handle.send(reply_message(*header, refusal));
            return;
        }
        if (!header->reply_serial) return;
        if (header->kind != MessageKind::MethodReturn && header->kind != MessageKind::Error) return;
        if (auto entry = take_pending(*header->reply_serial)) {
            entry->fail(DbusError::protocol("reply could not be decoded: " + reason));
        }
    }

    void deliver_signal(const Connection& handle, const DbusMessage& message) {
        std::vector<std::shared_ptr<const SignalHandler>> chosen;
        {
            std::lock_guard lock(state_);
            for (const auto& entry : signal_handlers_) {
                if (entry.rule.matches(message)) chosen.push_back(entry.handler);
            }
        }
        for (const auto& handler : chosen) (*handler)(handle, message);
    }

public:
    std::expected<void, DbusError> export_object(std::string_view path, MethodHandler handler) {
        if (!is_valid_object_path(path))
            return std::unexpected(DbusError::protocol("invalid object path " + qel::quoted(path)));
        auto shared = std::make_shared<const MethodHandler>(std::move(handler));
        std::lock_guard lock(state_);
        if (!objects_.try_emplace(std::string(path), std::move(shared)).second) {
            return std::unexpected(DbusError::protocol(std::string(path) + " is already exported"));
        }
        return {};
    }

    void unexport(std::string_view path) {
        std::shared_ptr<const MethodHandler> removed;  // released after the lock
        std::lock_guard lock(state_);
        if (auto found = objects_.find(path); found != objects_.end()) {
            removed = std::move(found->second);
            objects_.erase(found);
        }
    }

private:
    // The names one level below `path` among the exported paths, each once, in
    // byte order.
    std::vector<std::string> child_nodes(const std::string& path) const {
        const std::string prefix = path == "/" ? path : path + "/";
        std::vector<std::string> children;
        {
            std::lock_guard lock(state_);
            for (auto it = objects_.lower_bound(prefix); it != objects_.end() && it->first.starts_with(prefix); ++it) {
                const auto end = it->first.find('/', prefix.size());
                std::string child =
                    it->first.substr(prefix.size(), end == std::string::npos ? end : end - prefix.size());
                if (!child.empty()) children.push_back(std::move(child));
            }
        }
        std::ranges::sort(children);
        children.erase(std::unique(children.begin(), children.end()), children.end());
        return children;
    }

    // Takes the call's body: the handler gets it without a copy.
    MethodResult answer_method_call(const Connection& handle, DbusMessage& call) {
        const std::string path = call.path.value_or(std::string());
        const std::string member = call.member.value_or(std::string());
        if (call.interface == PEER_INTERFACE) return answer_peer(member);
        const bool introspection =
            member == "Introspect" && (!call.interface || *call.interface == INTROSPECTABLE_INTERFACE);

        std::shared_ptr<const MethodHandler> handler;
        {
            std::lock_guard lock(state_);
            if (auto found = objects_.find(path); found != objects_.end()) handler = found->second;
        }
        if (handler) {
            MethodResult answer =
                (*handler)(MethodCall{path, member, std::move(call.body), call.interface, call.sender, handle});
            if (introspection && !answer && answer.error().name == ERROR_UNKNOWN_METHOD) {
                return std::vector<DbusValue>{DbusValue::String{introspection_xml("", child_nodes(path))}};
            }
            return answer;
        }
        if (introspection) {
            if (auto children = child_nodes(path); !children.empty()) {
                return std::vector<DbusValue>{DbusValue::String{introspection_xml("", children)}};
            }
        }
        return std::unexpected(MethodError{std::string(ERROR_UNKNOWN_OBJECT), "no object at " + path});
    }

    void deliver_method_call(const Connection& handle, DbusMessage call) {
        MethodResult answer;
        try {
            answer = answer_method_call(handle, call);
        } catch (const std::bad_alloc&) {
            QEL_LOG_ERROR(LOG_TARGET, "out of memory answering {} on {}", call.member.value_or(""),
                          call.path.value_or(""));
            answer = std::unexpected(MethodError{std::string(ERROR_FAILED), "out of memory"});
        }
        if ((call.flags & FLAG_NO_REPLY_EXPECTED) != 0) return;
        (void)handle.send(reply_message(call, answer));
    }

    // Decodes one whole message and hands it to whoever it is for. The raw
    // bytes are released once decoded, so that a large message is held once
    // while its handler runs.
    void dispatch(const Connection& handle, std::vector<std::uint8_t> raw) {
        std::expected<DbusMessage, DbusError> message = std::unexpected(DbusError(DbusError::Closed{}));
        try {
            message = decode_message(raw);
        } catch (const std::bad_alloc&) {
            QEL_LOG_ERROR(LOG_TARGET, "out of memory decoding a message; it is refused");
            refuse_undecodable(handle, raw, ERROR_NO_MEMORY, "out of memory");
            return;
        }
        if (!message) {
            const auto* protocol = message.error().get_if<DbusError::Protocol>();
            const std::string reason = protocol ? protocol->text : message.error().to_string();
            refuse_undecodable(handle, raw, reason == DECODED_TOO_LARGE ? ERROR_LIMITS_EXCEEDED : ERROR_INVALID_ARGS,
                               reason);
            return;
        }
        std::vector<std::uint8_t>().swap(raw);
        switch (message->kind) {
            case MessageKind::MethodReturn:
            case MessageKind::Error:
                deliver_reply(std::move(*message));
                break;
            case MessageKind::Signal:
                deliver_signal(handle, *message);
                break;
            case MessageKind::MethodCall:
                deliver_method_call(handle, std::move(*message));
                break;
        }
    }

    static void run_reader(std::weak_ptr<DbusConnection> weak, Socket handle) {
        name_this_thread();
        for (;;) {
            // Any peer on the bus can send a message as large as the bus allows;
            // memory running out for one must not end the program.
            std::expected<std::vector<std::uint8_t>, DbusError> raw = std::unexpected(DbusError(DbusError::Closed{}));
            try {
                raw = read_message(handle);
            } catch (const std::bad_alloc&) {
                // Part of the message may have been read: the stream cannot be
                // followed any further.
                QEL_LOG_ERROR(LOG_TARGET, "out of memory receiving a message; the connection is closed");
            }
            auto strong = weak.lock();
            if (!strong) return;
            // Recorded here as well, so that a handler running before `open` has
            // recorded it still cannot make a blocking call that would wait for this
            // very thread.
            strong->reader_id_.store(std::this_thread::get_id());
            if (!raw) {
                strong->mark_closed();
                return;
            }
            const Connection connection(strong);
            try {
                strong->dispatch(connection, std::move(*raw));
            } catch (const std::bad_alloc&) {
                QEL_LOG_ERROR(LOG_TARGET, "out of memory handling a message; the message is skipped");
            }
        }
    }

    const std::string unique_name_;
    Socket shutdown_handle_;
    std::mutex writer_;
    Socket write_handle_;
    mutable std::mutex state_;
    std::vector<SignalEntry> signal_handlers_;
    std::map<std::uint32_t, ReplySender> pending_;
    std::map<std::string, std::shared_ptr<const MethodHandler>, std::less<>> objects_;
    std::uint64_t next_handler_id_ = 1;
    bool closed_ = false;
    std::atomic<std::thread::id> reader_id_{};
    std::atomic<std::uint32_t> next_serial_{2};
};

// ---- the handle ----

std::expected<Connection, DbusError> Connection::session() {
    auto address = session_bus_address();
    if (!address) return std::unexpected(address.error());
    return open(*address);
}

std::expected<Connection, DbusError> Connection::open(std::string_view address) {
    return DbusConnection::open(address);
}

const std::string& Connection::unique_name() const { return inner_->unique_name(); }

std::expected<std::vector<DbusValue>, DbusError> Connection::call(std::string_view destination, std::string_view path,
                                                                  std::string_view interface, std::string_view member,
                                                                  const std::vector<DbusValue>& body) const {
    return call_with_timeout(destination, path, interface, member, body, CALL_TIMEOUT);
}

std::expected<std::vector<DbusValue>, DbusError> Connection::call_with_timeout(
    std::string_view destination, std::string_view path, std::string_view interface, std::string_view member,
    const std::vector<DbusValue>& body, std::chrono::nanoseconds timeout) const {
    if (inner_->on_reader_thread()) return std::unexpected(DbusError(DbusError::ReaderThread{}));
    return inner_->call(DbusMessage::method_call(std::string(destination), std::string(path), std::string(interface),
                                                 std::string(member), body),
                        timeout);
}

std::expected<std::uint32_t, DbusError> Connection::call_no_reply(std::string_view destination, std::string_view path,
                                                                  std::string_view interface, std::string_view member,
                                                                  const std::vector<DbusValue>& body) const {
    DbusMessage message = DbusMessage::method_call(std::string(destination), std::string(path), std::string(interface),
                                                   std::string(member), body);
    message.flags = FLAG_NO_REPLY_EXPECTED;
    return send(std::move(message));
}

std::expected<std::uint32_t, DbusError> Connection::emit_signal(std::string_view path, std::string_view interface,
                                                                std::string_view member,
                                                                const std::vector<DbusValue>& body) const {
    return send(DbusMessage::signal(std::string(path), std::string(interface), std::string(member), body));
}

std::expected<std::uint32_t, DbusError> Connection::send(DbusMessage message) const {
    return inner_->send(std::move(message));
}

std::expected<std::uint32_t, DbusError> Connection::request_name(std::string_view name, std::uint32_t flags) const {
    auto reply = call(BUS_NAME, BUS_PATH, BUS_INTERFACE, "RequestName",
                      {DbusValue::String{std::string(name)}, DbusValue::UInt32{flags}});
    if (!reply) return std::unexpected(reply.error());
    if (!reply->empty()) {
        if (const auto* code = reply->front().get_if<DbusValue::UInt32>()) return code->value;
    }
    return std::unexpected(DbusError::protocol("RequestName returned no code"));
}

std::expected<std::uint32_t, DbusError> Connection::release_name(std::string_view name) const {
    return call_no_reply(BUS_NAME, BUS_PATH, BUS_INTERFACE, "ReleaseName", {DbusValue::String{std::string(name)}});
}

std::expected<void, DbusError> Connection::add_match(std::string_view rule) const {
    auto reply = call(BUS_NAME, BUS_PATH, BUS_INTERFACE, "AddMatch", {DbusValue::String{std::string(rule)}});
    if (!reply) return std::unexpected(reply.error());
    return {};
}

std::expected<std::uint32_t, DbusError> Connection::remove_match(std::string_view rule) const {
    return call_no_reply(BUS_NAME, BUS_PATH, BUS_INTERFACE, "RemoveMatch", {DbusValue::String{std::string(rule)}});
}

bool Connection::name_has_owner(std::string_view name) const {
    auto reply = call(BUS_NAME, BUS_PATH, BUS_INTERFACE, "NameHasOwner", {DbusValue::String{std::string(name)}});
    if (!reply || reply->size() != 1) return false;
    const auto* owned = reply->front().get_if<DbusValue::Bool>();
    return owned && owned->value;
}

bool Connection::is_closed() const { return inner_->is_closed(); }

std::uint64_t Connection::add_signal_handler(MatchRule rule, SignalHandler handler) const {
    return inner_->add_signal_handler(std::move(rule), std::move(handler));
}

void Connection::remove_signal_handler(std::uint64_t id) const { inner_->remove_signal_handler(id); }

std::expected<void, DbusError> Connection::export_object(std::string_view path, MethodHandler handler) const {
    return inner_->export_object(path, std::move(handler));
}

void Connection::unexport(std::string_view path) const { inner_->unexport(path); }

void Connection::set_next_serial_for_test(std::uint32_t serial) const { inner_->set_next_serial(serial); }

}  // namespace qel_platform_linux::dbus
