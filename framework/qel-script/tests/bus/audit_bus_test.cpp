// The accessibility audit over a real accessibility bus: a private session bus with at-spi2-core's
// bus launcher on it, GTK exposing the bound tree's views there, and the audit reading back what
// arrives, as a screen reader reads it. A value is read in the name after the label, a hint is the
// description, a view with a value of its own is read by it; what was changed behind the tree's back
// is named, and a record changed while the bus is read is read again.

#include <adwaita.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dbus_daemon.hpp"
#include "qel/testing/temp_dir.hpp"
#include "qel_bound_tree/bound_tree.hpp"
#include "qel_core/layout/layout.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_pieces/inputs.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_script/tree_executor.hpp"
#include "qel_script_protocol/step.hpp"
#include "qel_test/main_loop.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"
#include "qel_toolkit_gtk/widgets.hpp"

extern char** environ;

namespace {

using qel_core::NodeId;
using qel_core::tree::AccessibilityProbe;
using qel_script::Response;

constexpr const char* kLauncher = "/usr/libexec/at-spi-bus-launcher";

// The accessibility bus of a desktop with a screen reader, for this process alone: a session bus of
// its own and the launcher that runs the accessibility bus on it. The launcher is given no display,
// so that it announces its bus to no other program on the shared virtual screen.
class AccessibilityBus {
public:
    AccessibilityBus() : session_(scratch_.path()) {
        if (session_.address().empty()) return;
        std::vector<std::string> env = {"DBUS_SESSION_BUS_ADDRESS=" + session_.address(),
                                        "XDG_RUNTIME_DIR=" + scratch_.path().string()};
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string_view text(*entry);
            if (!text.starts_with("DISPLAY=") && !text.starts_with("WAYLAND_DISPLAY=") &&
                !text.starts_with("DBUS_SESSION_BUS_ADDRESS=") && !text.starts_with("XDG_RUNTIME_DIR=")) {
                env.emplace_back(text);
            }
        }
        std::vector<char*> envp;
        for (std::string& entry : env) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = kLauncher;
        std::string flag = "--launch-immediately";
        char* argv[] = {program.data(), flag.data(), nullptr};
        if (::posix_spawn(&launcher_, kLauncher, nullptr, nullptr, argv, envp.data()) != 0) launcher_ = -1;
    }
    ~AccessibilityBus() {
        if (launcher_ > 0) {
            ::kill(launcher_, SIGTERM);
            ::waitpid(launcher_, nullptr, 0);
        }
    }
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    const std::string& session_address() const { return session_.address(); }
    bool started() const { return launcher_ > 0; }

    // Whether the launcher answers with the accessibility bus's address on the session bus.
    bool answers() const {
        GError* error = nullptr;
        GDBusConnection* session =
            g_dbus_connection_new_for_address_sync(session_.address().c_str(),
                                                   GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                   nullptr, nullptr, &error);
        if (session == nullptr) {
            g_error_free(error);
            return false;
        }
        GVariant* address =
            g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
                                        G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 1000, nullptr, &error);
        g_object_unref(session);
        if (address == nullptr) {
            g_error_free(error);
            return false;
        }
        g_variant_unref(address);
        return true;
    }

private:
    qel::testing::TempDir scratch_;
    qel_platform_linux::dbus::test::PrivateBus session_;
    pid_t launcher_ = -1;
};

class AuditOverTheBus : public ::testing::Test {
protected:
    // GTK looks for its accessibility bus once, when it makes its first accessible: the bus is up,
    // and the process pointed at it, before any widget is made.
    static void SetUpTestSuite() {
        if (!qel_platform_linux::dbus::test::dbus_daemon_installed() || ::access(kLauncher, X_OK) != 0) return;
        bus_ = new AccessibilityBus();
        if (!bus_->started() || !qel_test::run_main_loop_until([] { return bus_->answers(); })) return;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_->session_address().c_str(), 1);
        ::setenv("GTK_A11Y", "atspi", 1);
        ready_ = true;
    }
    static void TearDownTestSuite() {
        delete bus_;
        bus_ = nullptr;
    }

    void SetUp() override {
        if (!ready_) GTEST_SKIP() << "no dbus-daemon or at-spi2-core bus launcher on this machine";
        ASSERT_TRUE(gtk_init_check());
        adw_init();
        root_view_ = qel::ObjectRef::retain(qel_toolkit_gtk::new_qel_fixed());
        tree_ = &qel_core::tree::BoundTree::install(qel_toolkit_gtk::GtkToolkit{}, root_view_, 400, 300);
        window_ = gtk_window_new();
        gtk_window_set_default_size(GTK_WINDOW(window_), 400, 300);
        gtk_window_set_child(GTK_WINDOW(window_), root_view_.as<GtkWidget>());
        gtk_window_present(GTK_WINDOW(window_));
    }
    void TearDown() override {
        if (window_ != nullptr) gtk_window_destroy(GTK_WINDOW(window_));
        if (tree_ != nullptr) qel_core::tree::install(nullptr);
    }

    NodeId element(const char* kind, qel_core::AnyValue props, const qel_core::Accessibility& record,
                   const char* id = nullptr) {
        const NodeId made =
            tree_->create_element(kind, std::move(props), std::make_shared<qel_core::layout::LeafLayout>(), {}, true,
                                  false, qel_reactive::current_owner(), {});
        tree_->append_child(*tree_->root_node(), made);
        tree_->set_accessibility(made, record);
        if (id != nullptr) tree_->set_element_id(made, id);
        return made;
    }
    GtkWidget* view(NodeId node) const { return static_cast<GtkWidget*>(tree_->view_of(node)); }

    // The audit's answer once the bus has been read.
    Response audit(std::string_view json = R"({"op":"a11y_audit"})") {
        Response reply;
        auto step = qel_script_protocol::deserialize(json);
        EXPECT_TRUE(step.has_value());
        EXPECT_TRUE(qel_test::wait_until("the audit to read the bus", [&] {
            reply = executor_.execute(*step, 1);
            return reply.ok || !reply.retryable;
        }));
        return reply;
    }
    // The probes once the bus has been read.
    std::vector<AccessibilityProbe> probes() {
        std::vector<AccessibilityProbe> read;
        EXPECT_TRUE(qel_test::wait_until("the probes to read the bus", [&] {
            read = tree_->accessibility_probes();
            return std::ranges::none_of(read, &AccessibilityProbe::reading);
        }));
        return read;
    }
    static const AccessibilityProbe* probe_of(const std::vector<AccessibilityProbe>& probes, std::string_view id) {
        auto found = std::ranges::find(probes, id, &AccessibilityProbe::element_id);
        return found == probes.end() ? nullptr : &*found;
    }
    void shown(std::initializer_list<NodeId> nodes) {
        tree_->run_layout();
        for (NodeId node : nodes) {
            ASSERT_TRUE(qel_test::wait_until("the view mapped", [&] { return gtk_widget_get_mapped(view(node)); }));
        }
    }

    static inline AccessibilityBus* bus_ = nullptr;
    static inline bool ready_ = false;
    qel::ObjectRef root_view_;
    qel_core::tree::BoundTree* tree_ = nullptr;
    GtkWidget* window_ = nullptr;
    qel_script::TreeExecutor executor_;
};

TEST_F(AuditOverTheBus, WhatTheBusShowsIsWhatTheElementsDeclared) {
    qel_core::Accessibility score;
    score.label = "Score";
    score.value = "2048";
    score.hint = "Points so far";
    const NodeId cell = element("qel.container", qel_core::AnyValue(), score, "score");
    qel_pieces::leaves::ButtonProps play_props;
    play_props.title = "Play";
    qel_core::Accessibility play;
    play.label = "Start the game";
    play.role_kind = qel_spec::AccessibleRole::Button;
    const NodeId button = element("qel.button", qel_core::AnyValue(play_props), play, "play");
    // Without an id, named by its kind and label.
    qel_core::Accessibility caption;
    caption.label = "Best";
    const NodeId unnamed = element("qel.container", qel_core::AnyValue(), caption);
    // Hidden from assistive technology: on the bus it is not.
    qel_core::Accessibility hidden;
    hidden.label = "Decoration";
    hidden.flags[0] = 1;
    const NodeId decoration = element("qel.container", qel_core::AnyValue(), hidden, "decoration");
    // A scale shows a value of its own: it is named by its label and read by its number.
    qel_pieces::leaves::SliderProps slider_props;
    slider_props.maximum = 100;
    slider_props.value = 40;
    qel_core::Accessibility volume;
    volume.label = "Volume";
    volume.value = "40";
    const NodeId slider = element("qel.slider", qel_core::AnyValue(slider_props), volume, "volume");
    shown({cell, button, unnamed, decoration, slider});

    EXPECT_EQ(audit(), Response::success());
    const std::vector<AccessibilityProbe> read = probes();
    const AccessibilityProbe* cell_probe = probe_of(read, "score");
    ASSERT_NE(cell_probe, nullptr);
    EXPECT_TRUE(cell_probe->available);
    EXPECT_EQ(cell_probe->native.label, std::optional<std::string>("Score 2048"));
    EXPECT_EQ(cell_probe->native.hint, std::optional<std::string>("Points so far"));
    const AccessibilityProbe* button_probe = probe_of(read, "play");
    ASSERT_NE(button_probe, nullptr);
    EXPECT_EQ(button_probe->native.role, qel_spec::AccessibleRole::Button);
    EXPECT_EQ(button_probe->native.label, std::optional<std::string>("Start the game"));
    ASSERT_NE(probe_of(read, R"(qel.container "Best")"), nullptr);
    const AccessibilityProbe* slider_probe = probe_of(read, "volume");
    ASSERT_NE(slider_probe, nullptr);
    EXPECT_TRUE(slider_probe->native.own_value);
    EXPECT_EQ(slider_probe->native.value, std::optional<std::string>("40"));
    EXPECT_EQ(slider_probe->native.label, std::optional<std::string>("Volume"));
    const AccessibilityProbe* hidden_probe = probe_of(read, "decoration");
    ASSERT_NE(hidden_probe, nullptr);
    EXPECT_FALSE(hidden_probe->available);

    // Planted behind the tree's back; the view hidden from assistive technology says nothing.
    gtk_accessible_update_property(GTK_ACCESSIBLE(view(button)), GTK_ACCESSIBLE_PROPERTY_LABEL, "Stop", -1);
    gtk_accessible_update_property(GTK_ACCESSIBLE(view(cell)), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, "Elsewhere", -1);
    gtk_accessible_update_property(GTK_ACCESSIBLE(view(unnamed)), GTK_ACCESSIBLE_PROPERTY_LABEL, "Worst", -1);
    gtk_accessible_update_property(GTK_ACCESSIBLE(view(decoration)), GTK_ACCESSIBLE_PROPERTY_LABEL, "Other", -1);
    gtk_range_set_value(GTK_RANGE(view(slider)), 60);
    const Response reply = audit();
    EXPECT_FALSE(reply.ok);
    EXPECT_FALSE(reply.retryable);
    EXPECT_EQ(reply.error.value_or(""), R"(a11y_audit: score: hint Some("Elsewhere") ≠ expected "Points so far"; )"
                                        R"(play: label Some("Stop") ≠ expected "Start the game"; )"
                                        R"(qel.container "Best": label Some("Worst") ≠ expected "Best"; )"
                                        R"(volume: value Some("60") ≠ expected "40")");
}

// Drawn text keeps a name in its own direction with isolation marks; a screen reader is given the
// words without them, and the audit names a mark that reaches it anyway.
TEST_F(AuditOverTheBus, NamesReachTheBusWithoutDirectionIsolationMarks) {
    qel_core::Accessibility word;
    word.label = "The word for \u2068Player \u20681\u2069\u2069";
    word.hint = "Held by \u2068Player 2\u2069";
    const NodeId card = element("qel.container", qel_core::AnyValue(), word, "word");
    qel_core::Accessibility score;
    score.label = "Score";
    score.value = "\u206812\u2069";
    const NodeId cell = element("qel.container", qel_core::AnyValue(), score, "score");
    shown({card, cell});

    EXPECT_EQ(audit(), Response::success());
    const std::vector<AccessibilityProbe> read = probes();
    ASSERT_NE(probe_of(read, "word"), nullptr);
    EXPECT_EQ(probe_of(read, "word")->native.label, std::optional<std::string>("The word for Player 1"));
    EXPECT_EQ(probe_of(read, "word")->native.hint, std::optional<std::string>("Held by Player 2"));
    ASSERT_NE(probe_of(read, "score"), nullptr);
    EXPECT_EQ(probe_of(read, "score")->native.label, std::optional<std::string>("Score 12"));

    gtk_accessible_update_property(GTK_ACCESSIBLE(view(card)), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   "The word for \u2068Player 1\u2069", -1);
    const Response reply = audit();
    EXPECT_FALSE(reply.ok);
    EXPECT_NE(reply.error.value_or("").find("word: label Some(\"The word for \u2068Player 1\u2069\") carries "
                                            "direction isolation marks"),
              std::string::npos)
        << reply.error.value_or("");
}

// A view the framework draws that acts as a button offers assistive technology the press GTK's own
// buttons offer: the action "click", which taps it; a view that is no button offers none.
TEST_F(AuditOverTheBus, AButtonDrawnByTheFrameworkIsPressedThroughItsAction) {
    qel_core::Accessibility vote;
    vote.label = "Player 2";
    vote.role_kind = qel_spec::AccessibleRole::Button;
    const NodeId card =
        tree_->create_element("qel.container", qel_core::AnyValue(), std::make_shared<qel_core::layout::LeafLayout>(),
                              vote, true, false, qel_reactive::current_owner(), {});
    tree_->append_child(*tree_->root_node(), card);
    tree_->set_element_id(card, "vote");
    tree_->enable_gesture(card, qel_core::gesture::GestureKind::Tap, true);
    // What the backend hands the tree: the taps aimed at the card.
    std::vector<std::pair<double, double>> taps;
    qel_toolkit_gtk::set_event_sink([&taps, target = card.to_u64()](std::uint64_t to, qel_core::NativeEvent event) {
        if (to != target || event.kind != qel_core::EventKind::Tap) return;
        const auto* tap = event.as<qel_core::event::Point>();
        if (tap != nullptr) taps.emplace_back(tap->x, tap->y);
    });
    qel_core::Accessibility plain;
    plain.label = "Round 3";
    const NodeId caption = element("qel.container", qel_core::AnyValue(), plain, "caption");
    shown({card, caption});
    EXPECT_EQ(audit(), Response::success());
    const std::vector<AccessibilityProbe> read = probes();
    ASSERT_NE(probe_of(read, "vote"), nullptr);
    EXPECT_EQ(probe_of(read, "vote")->native.actions, std::optional<std::int32_t>(1));
    ASSERT_NE(probe_of(read, "caption"), nullptr);
    EXPECT_EQ(probe_of(read, "caption")->native.actions, std::optional<std::int32_t>(0));

    // The press assistive technology asks for runs the element's tap.
    EXPECT_TRUE(gtk_widget_activate_action(view(card), "click", nullptr));
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0].first, gtk_widget_get_width(view(card)) / 2.0);
    EXPECT_EQ(taps[0].second, gtk_widget_get_height(view(card)) / 2.0);
    qel_toolkit_gtk::set_event_sink(nullptr);

    // Withheld behind the tree's back, the press is gone, and the audit says so.
    gtk_widget_action_set_enabled(view(card), "click", FALSE);
    const Response reply = audit();
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.error.value_or(""),
              "a11y_audit: vote: a button that offers assistive technology no action to press it");
}

// What was read while a record changed shows the record as it was: it is read again, and the
// audit compares what the bus shows now.
TEST_F(AuditOverTheBus, ARecordChangedWhileTheBusIsReadIsReadAgain) {
    qel_core::Accessibility score;
    score.label = "Score";
    score.value = "2048";
    const NodeId cell = element("qel.container", qel_core::AnyValue(), score, "score");
    shown({cell});
    const std::vector<AccessibilityProbe> started = tree_->accessibility_probes();
    ASSERT_NE(probe_of(started, "score"), nullptr);
    EXPECT_TRUE(probe_of(started, "score")->reading);

    qel_core::Accessibility moved;
    moved.value = "2052";
    tree_->set_accessibility(cell, moved);
    // Whether or not the first reading is in, it is of the old record.
    EXPECT_TRUE(probe_of(tree_->accessibility_probes(), "score")->reading);
    const std::vector<AccessibilityProbe> read = probes();
    EXPECT_EQ(probe_of(read, "score")->native.label, std::optional<std::string>("Score 2052"));
    EXPECT_EQ(audit(), Response::success());
}

}  // namespace
