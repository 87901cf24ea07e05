// What the accessibility bus shows of the program's views, read over a connection of its own.

#include "qel_toolkit_gtk/atspi_reading.hpp"

#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "qel/log.hpp"
#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_platform_linux/dbus_connection.hpp"

namespace qel_toolkit_gtk::atspi {

namespace {

constexpr const char* kTarget = "qel_toolkit_gtk::atspi";
constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kValue = "org.a11y.atspi.Value";
constexpr const char* kAction = "org.a11y.atspi.Action";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
constexpr const char* kNullPath = "/org/a11y/atspi/null";
constexpr int kCallTimeoutMs = 5000;
// How long a reading that came in answers a caller: one older than this may show the views as they
// were then, a record changed and changed back meanwhile.
constexpr gint64 kFreshFor = 2 * G_TIME_SPAN_SECOND;

// What a reading asks: the bus's applications, an application's process, and of one object on the
// bus its children, its role, its name and description, its interfaces and its value.
enum class Ask : std::uint8_t { Applications, Process, Children, Role, Texts, Interfaces, Value, Actions };

struct BusNode {
    Exposed exposed;
    std::vector<std::string> children;
};

// The views of the program's windows as the bus lists them (each presented view, depth first, with
// its count of presented children): two readings with the same layout hold the same views in the
// same places.
using Layout = std::vector<std::pair<GtkWidget*, std::size_t>>;

struct Reader {
    ObjectRef connection;
    // Whether the bus's address was asked for (once).
    bool looked_up = false;
    // The program's own name on the bus, once found.
    std::string application;
    enum class Phase : std::uint8_t { Idle, Reading, Done } phase = Phase::Idle;
    // Answers to an earlier reading carry an older number and are dropped.
    std::uint64_t generation = 0;
    std::size_t unanswered = 0;
    std::size_t processes_unanswered = 0;
    std::unordered_map<std::string, BusNode> nodes;
    Layout layout;
    std::uint64_t records = 0;
    gint64 done_at = 0;
};

Reader& reader() { return PerThread<Reader>::get(); }

struct Call {
    std::uint64_t generation;
    Ask ask;
    // The object asked, or for a process the application's name on the bus.
    std::string key;
};

// GTK leaves out of the bus a view that is not shown, that has no role, or that is hidden from
// assistive technology; its children with it.
bool presented(GtkWidget* view) {
    if (!gtk_widget_get_visible(view)) return false;
    auto* accessible = GTK_ACCESSIBLE(view);
    const GtkAccessibleRole role = gtk_accessible_get_accessible_role(accessible);
    if (role == GTK_ACCESSIBLE_ROLE_NONE || role == GTK_ACCESSIBLE_ROLE_PRESENTATION) return false;
    if (gtk_test_accessible_has_state(accessible, GTK_ACCESSIBLE_STATE_HIDDEN)) {
        // The checking call answers nothing when the state is the one asked about.
        char* differs = gtk_test_accessible_check_state(accessible, GTK_ACCESSIBLE_STATE_HIDDEN, TRUE);
        if (differs == nullptr) return false;
        g_free(differs);
    }
    return true;
}

std::vector<GtkWidget*> presented_children(GtkWidget* view) {
    std::vector<GtkWidget*> children;
    for (GtkWidget* child = gtk_widget_get_first_child(view); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        if (presented(child)) children.push_back(child);
    }
    return children;
}

// The windows the bus lists under the application, in its order.
std::vector<GtkWidget*> presented_windows() {
    std::vector<GtkWidget*> windows;
    GListModel* toplevels = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
        ObjectRef window = ObjectRef::adopt(g_list_model_get_item(toplevels, i));
        if (presented(window.as<GtkWidget>())) windows.push_back(window.as<GtkWidget>());
    }
    return windows;
}

void lay_out(GtkWidget* view, Layout& layout) {
    std::vector<GtkWidget*> children = presented_children(view);
    layout.emplace_back(view, children.size());
    for (GtkWidget* child : children) lay_out(child, layout);
}

Layout layout_now() {
    Layout layout;
    for (GtkWidget* window : presented_windows()) lay_out(window, layout);
    return layout;
}

void answered(GObject* source, GAsyncResult* result, gpointer data);

void send(Reader& r, const char* destination, const std::string& path, const char* interface, const char* method,
          GVariant* parameters, const char* reply_type, Ask ask, std::string key) {
    ++r.unanswered;
    g_dbus_connection_call(r.connection.as<GDBusConnection>(), destination, path.c_str(), interface, method, parameters,
                           G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &answered,
                           new Call{r.generation, ask, std::move(key)});
}

void ask_children(Reader& r, const std::string& path) {
    send(r, r.application.c_str(), path, kAccessible, "GetChildren", nullptr, "(a(so))", Ask::Children, path);
}

// Everything the audit reads of one object: its role, name and description, interfaces, children.
void visit(Reader& r, const std::string& path) {
    if (!r.nodes.try_emplace(path).second) return;
    const char* app = r.application.c_str();
    send(r, app, path, kAccessible, "GetRoleName", nullptr, "(s)", Ask::Role, path);
    send(r, app, path, kProperties, "GetAll", g_variant_new("(s)", kAccessible), "(a{sv})", Ask::Texts, path);
    send(r, app, path, kAccessible, "GetInterfaces", nullptr, "(as)", Ask::Interfaces, path);
    ask_children(r, path);
}

void visit_root(Reader& r) {
    r.nodes.try_emplace(kRootPath);
    ask_children(r, kRootPath);
}

void fail(Reader& r, const std::string& why) {
    // Often passing (the program not registered yet, an object gone with a card): read again.
    QEL_LOG_INFO(kTarget, "reading the accessibility bus again: {}", why);
    ++r.generation;
    r.phase = Reader::Phase::Idle;
    r.nodes.clear();
    r.unanswered = 0;
    // The program's name is looked for again: it may be what went.
    r.application.clear();
}

std::string text_of(GVariant* dictionary, const char* key) {
    const char* text = nullptr;
    if (g_variant_lookup(dictionary, key, "&s", &text) && text != nullptr) return text;
    return {};
}

void take(Reader& r, const Call& call, GVariant* reply) {
    switch (call.ask) {
        case Ask::Applications: {
            GVariantIter* iter = nullptr;
            g_variant_get(reply, "(a(so))", &iter);
            const char* name = nullptr;
            const char* path = nullptr;
            while (g_variant_iter_next(iter, "(&s&o)", &name, &path)) {
                ++r.processes_unanswered;
                send(r, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                     "GetConnectionUnixProcessID", g_variant_new("(s)", name), "(u)", Ask::Process, name);
            }
            g_variant_iter_free(iter);
            if (r.processes_unanswered == 0) fail(r, "no application is on the accessibility bus");
            return;
        }
        case Ask::Process: {
            --r.processes_unanswered;
            guint32 pid = 0;
            if (reply != nullptr) g_variant_get(reply, "(u)", &pid);
            if (r.application.empty() && pid == static_cast<guint32>(getpid())) {
                r.application = call.key;
                visit_root(r);
            } else if (r.processes_unanswered == 0 && r.application.empty()) {
                fail(r, "this program is not among the applications on the accessibility bus");
            }
            return;
        }
        case Ask::Children: {
            auto found = r.nodes.find(call.key);
            if (found == r.nodes.end()) return;
            GVariantIter* iter = nullptr;
            g_variant_get(reply, "(a(so))", &iter);
            const char* name = nullptr;
            const char* path = nullptr;
            std::vector<std::string> children;
            while (g_variant_iter_next(iter, "(&s&o)", &name, &path)) {
                if (g_strcmp0(path, kNullPath) != 0) children.emplace_back(path);
            }
            g_variant_iter_free(iter);
            found->second.children = children;
            for (const std::string& child : children) visit(r, child);
            return;
        }
        case Ask::Role: {
            const char* role = nullptr;
            g_variant_get(reply, "(&s)", &role);
            r.nodes[call.key].exposed.role = role != nullptr ? role : "";
            return;
        }
        case Ask::Texts: {
            GVariant* dictionary = g_variant_get_child_value(reply, 0);
            Exposed& exposed = r.nodes[call.key].exposed;
            exposed.name = text_of(dictionary, "Name");
            exposed.description = text_of(dictionary, "Description");
            g_variant_unref(dictionary);
            return;
        }
        case Ask::Interfaces: {
            GVariantIter* iter = nullptr;
            g_variant_get(reply, "(as)", &iter);
            const char* interface = nullptr;
            bool valued = false;
            bool acting = false;
            while (g_variant_iter_next(iter, "&s", &interface)) {
                valued = valued || g_strcmp0(interface, kValue) == 0;
                acting = acting || g_strcmp0(interface, kAction) == 0;
            }
            g_variant_iter_free(iter);
            if (valued) {
                send(r, r.application.c_str(), call.key, kProperties, "Get",
                     g_variant_new("(ss)", kValue, "CurrentValue"), "(v)", Ask::Value, call.key);
            }
            if (acting) {
                send(r, r.application.c_str(), call.key, kProperties, "Get", g_variant_new("(ss)", kAction, "NActions"),
                     "(v)", Ask::Actions, call.key);
            }
            return;
        }
        case Ask::Value: {
            GVariant* value = nullptr;
            g_variant_get(reply, "(v)", &value);
            if (g_variant_is_of_type(value, G_VARIANT_TYPE_DOUBLE)) {
                r.nodes[call.key].exposed.value = g_variant_get_double(value);
            }
            g_variant_unref(value);
            return;
        }
        case Ask::Actions: {
            GVariant* count = nullptr;
            g_variant_get(reply, "(v)", &count);
            if (g_variant_is_of_type(count, G_VARIANT_TYPE_INT32)) {
                r.nodes[call.key].exposed.actions = g_variant_get_int32(count);
            }
            g_variant_unref(count);
            return;
        }
    }
}

void answered(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Call> call(static_cast<Call*>(data));
    ffi_guard([&] {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        auto release = [&] {
            if (reply != nullptr) g_variant_unref(reply);
            if (error != nullptr) g_error_free(error);
        };
        if (!PerThread<Reader>::alive()) return release();
        Reader& r = reader();
        if (call->generation != r.generation || r.phase != Reader::Phase::Reading) return release();
        --r.unanswered;
        // An application that went between the two questions is not the program.
        if (error != nullptr && call->ask != Ask::Process) {
            fail(r, error->message);
            return release();
        }
        take(r, *call, reply);
        release();
        if (r.phase == Reader::Phase::Reading && r.unanswered == 0) {
            r.phase = Reader::Phase::Done;
            r.done_at = g_get_monotonic_time();
        }
    });
}

// Whether GTK exposes the program on an accessibility bus at all: not with accessibility switched
// off or kept for tests (GTK_A11Y "none" or "test"), which GTK reads once.
bool exposed_on_a_bus() {
    static const bool exposed = [] {
        const char* mode = g_getenv("GTK_A11Y");
        return mode == nullptr || *mode == '\0' || g_strcmp0(mode, "atspi") == 0;
    }();
    return exposed;
}

// The accessibility bus's address, found as a screen reader finds it: the one the environment names
// (AT_SPI_BUS_ADDRESS), else the bus launcher's answer on the session bus (org.a11y.Bus.GetAddress).
std::optional<std::string> accessibility_bus_address() {
    if (const char* named = g_getenv("AT_SPI_BUS_ADDRESS"); named != nullptr && *named != '\0') return named;
    namespace dbus = qel_platform_linux::dbus;
    std::expected<dbus::Connection, dbus::DbusError> session = dbus::Connection::session();
    if (!session) {
        QEL_LOG_INFO(kTarget, "no session bus to ask for the accessibility bus: {}", session.error());
        return std::nullopt;
    }
    auto reply = session->call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", {});
    if (!reply) {
        QEL_LOG_INFO(kTarget, "the session bus names no accessibility bus: {}", reply.error());
        return std::nullopt;
    }
    const auto* address = reply->empty() ? nullptr : reply->front().get_if<dbus::DbusValue::String>();
    if (address == nullptr || address->text.empty()) return std::nullopt;
    return address->text;
}

// A connection to the accessibility bus GTK exposes the program on, looked up once, as GTK looks up
// its own. Where there is none, or GTK exposes nothing, there is nothing to read.
bool bus_available(Reader& r) {
    if (r.connection) return true;
    if (r.looked_up || !exposed_on_a_bus()) return false;
    r.looked_up = true;
    const std::optional<std::string> address = accessibility_bus_address();
    if (!address) return false;
    GError* error = nullptr;
    GDBusConnection* bus =
        g_dbus_connection_new_for_address_sync(address->c_str(),
                                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, nullptr, &error);
    if (bus == nullptr) {
        QEL_LOG_WARN(kTarget, "the accessibility bus does not take a connection: {}", error->message);
        g_error_free(error);
        return false;
    }
    r.connection = ObjectRef::adopt(bus);
    return true;
}

void start(Reader& r, Layout layout, std::uint64_t records) {
    ++r.generation;
    r.phase = Reader::Phase::Reading;
    r.nodes.clear();
    r.unanswered = 0;
    r.processes_unanswered = 0;
    r.layout = std::move(layout);
    r.records = records;
    if (!r.application.empty()) {
        visit_root(r);
        return;
    }
    send(r, "org.a11y.atspi.Registry", kRootPath, kAccessible, "GetChildren", nullptr, "(a(so))", Ask::Applications,
         kRootPath);
}

// Pairs each view with the object the bus lists in its place: the bus mirrors the windows' views,
// leaving out those GTK does not present. Where the counts of children differ, nothing below is
// paired: a view there then reads as missing from the bus.
void pair(const Reader& r, GtkWidget* view, const std::string& path,
          std::unordered_map<GtkWidget*, const BusNode*>& paired) {
    auto found = r.nodes.find(path);
    if (found == r.nodes.end()) return;
    paired[view] = &found->second;
    std::vector<GtkWidget*> children = presented_children(view);
    if (children.size() != found->second.children.size()) return;
    for (std::size_t i = 0; i < children.size(); ++i) pair(r, children[i], found->second.children[i], paired);
}

bool presented_within_window(GtkWidget* view) {
    GtkWidget* at = view;
    for (; at != nullptr; at = gtk_widget_get_parent(at)) {
        if (!presented(at)) return false;
        if (gtk_widget_get_parent(at) == nullptr) break;
    }
    return at != nullptr && GTK_IS_WINDOW(at);
}

std::string number_text(double value) { return fmt::format("{}", value); }

}  // namespace

Result read_views(std::span<GtkWidget* const> views, std::uint64_t records) {
    Reader& r = reader();
    if (!bus_available(r)) return {};
    Layout now = layout_now();
    const bool same = now == r.layout && records == r.records;
    if (r.phase == Reader::Phase::Done && same && g_get_monotonic_time() - r.done_at <= kFreshFor) {
        std::unordered_map<GtkWidget*, const BusNode*> paired;
        std::vector<GtkWidget*> windows = presented_windows();
        auto root = r.nodes.find(kRootPath);
        if (root != r.nodes.end() && root->second.children.size() == windows.size()) {
            for (std::size_t i = 0; i < windows.size(); ++i) pair(r, windows[i], root->second.children[i], paired);
        }
        Result result{Reading::Done, {}};
        result.views.reserve(views.size());
        for (GtkWidget* view : views) {
            ViewReading reading;
            reading.presented = view != nullptr && presented_within_window(view);
            if (auto found = paired.find(view); reading.presented && found != paired.end()) {
                reading.exposed = found->second->exposed;
            }
            result.views.push_back(std::move(reading));
        }
        // Read once: the next caller reads the bus again.
        r.phase = Reader::Phase::Idle;
        r.nodes.clear();
        return result;
    }
    if (r.phase != Reader::Phase::Reading || !same) start(r, std::move(now), records);
    return Result{Reading::Pending, {}};
}

qel_spec::AccessibleRole element_role_named(std::string_view role) {
    using qel_spec::AccessibleRole;
    static constexpr std::array<std::pair<std::string_view, AccessibleRole>, 12> kNames{{
        {"button", AccessibleRole::Button},
        {"switch", AccessibleRole::Switch},
        {"slider", AccessibleRole::Slider},
        {"text box", AccessibleRole::TextBox},
        {"heading", AccessibleRole::Heading},
        {"image", AccessibleRole::Image},
        {"meter", AccessibleRole::Meter},
        {"group", AccessibleRole::Group},
        {"tree", AccessibleRole::Tree},
        {"tree item", AccessibleRole::TreeItem},
        {"tab", AccessibleRole::Tab},
        {"tab list", AccessibleRole::TabList},
    }};
    for (const auto& [name, element_role] : kNames) {
        if (name == role) return element_role;
    }
    return AccessibleRole::None;
}

qel_core::tree::AccessibleFacts facts_of(GtkWidget* view, const Exposed& exposed) {
    qel_core::tree::AccessibleFacts facts;
    if (view != nullptr) facts.identifier = std::string(gtk_widget_get_name(view));
    facts.role = element_role_named(exposed.role);
    if (!exposed.name.empty()) facts.label = exposed.name;
    if (!exposed.description.empty()) facts.hint = exposed.description;
    if (exposed.value) {
        facts.own_value = true;
        facts.value = number_text(*exposed.value);
    }
    // A view that takes no input offers no action; only one that does says what it offers.
    if (view != nullptr && gtk_widget_is_sensitive(view)) facts.actions = exposed.actions;
    return facts;
}

}  // namespace qel_toolkit_gtk::atspi
