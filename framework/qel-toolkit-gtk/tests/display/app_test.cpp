// The application on a real display: start-up hands the hook the backend value and the main
// window; events from widget handlers reach the core's sink; secondary windows and dialogs open,
// report and close; a failing handler is contained.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qel/panic.hpp"
#include "qel/testing/capture_logger.hpp"
#include "qel/testing/scoped_env.hpp"
#include "qel_core/tasks/after_first_frame.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_toolkit_gtk/app.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/widgets.hpp"
#include "qel_toolkit_gtk/windows.hpp"
#include "qel_test/main_loop.hpp"

namespace qel_toolkit_gtk {
namespace {

using qel_core::EventKind;

struct Received {
    std::uint64_t target;
    qel_core::NativeEvent event;
};

// Runs each step once its condition holds, on the application's own main loop: a short timer wakes
// it to look. A step whose condition has not come within the wait limit fails, named, and ends the
// run, so that a broken step fails instead of hanging.
class Steps {
public:
    using Step = std::function<bool()>;  // true when done
    void then(std::string what, Step step) { steps_.push_back({std::move(what), std::move(step)}); }
    void start(GApplication* application) {
        application_ = application;
        started_ = g_get_monotonic_time();
        g_timeout_add(5, &Steps::poll, this);
    }
    bool finished() const { return steps_.empty(); }

private:
    struct Named {
        std::string what;
        Step done;
    };
    static gboolean poll(gpointer data) {
        auto* self = static_cast<Steps*>(data);
        while (!self->steps_.empty() && self->steps_.front().done()) {
            self->steps_.pop_front();
            self->started_ = g_get_monotonic_time();
        }
        const bool late = !self->steps_.empty() && g_get_monotonic_time() - self->started_ >
                                                       std::chrono::microseconds(qel_test::kWaitLimit).count();
        if (late) ADD_FAILURE() << "waited " << qel_test::kWaitLimit.count() << " ms for " << self->steps_.front().what;
        if (self->steps_.empty() || late) {
            g_application_quit(self->application_);
            return G_SOURCE_REMOVE;
        }
        return G_SOURCE_CONTINUE;
    }
    std::deque<Named> steps_;
    GApplication* application_ = nullptr;
    gint64 started_ = 0;
};

bool has_event(const std::vector<Received>& events, std::uint64_t target, EventKind kind) {
    for (const Received& r : events) {
        if (r.target == target && r.event.kind == kind) return true;
    }
    return false;
}

bool delivered_will_terminate(const std::vector<Received>& events) {
    for (const Received& r : events) {
        if (r.target == qel_core::kAppTarget && r.event.kind == EventKind::Lifecycle &&
            static_cast<qel_core::lifecycle::Phase>(*r.event.as<std::uint8_t>()) ==
                qel_core::lifecycle::Phase::WillTerminate) {
            return true;
        }
    }
    return false;
}

TEST(ApplicationOnDisplay, StartsOpensWindowsAndDialogsAndReportsEvents) {
    auto* logger = qel::testing::CaptureLogger::install();
    ASSERT_NE(logger, nullptr);
    qel::testing::ScopedEnv env;
    env.set("QEL_APP_ID", "org.example.QelBackendProbe");

    qel_spec::AppDescription description = qel_spec::AppDescription::new_description();
    description.name = "Probe";
    description.window_size = {720, 780};
    description.min_window_size = qel_spec::WindowSize{480, 640};
    description.decorated = true;
    description.resizable = true;

    auto events = std::make_shared<std::vector<Received>>();
    auto toolkit = std::make_shared<std::optional<GtkToolkit>>();
    Steps steps;
    int activations = 0;
    ObjectRef root;
    double content_width = 0, content_height = 0;
    std::optional<ObjectRef> secondary;
    std::optional<ObjectRef> dialog_root;
    std::optional<ObjectRef> early_dialog;
    const std::uint64_t kSecondaryKey = 0x0000000700000003;
    const std::uint64_t kDialogKey = 0x0000000900000004;
    const std::uint64_t kEarlyKey = 0x0000000b00000005;
    const std::uint64_t kButtonNode = 0x0000000d00000006;
    bool held_work_ran = false;
    bool painted_before_held_work = false;

    run(build_renderer_registry_from({}), description, [&](LaunchRecord record) {
        ++activations;
        set_event_sink([events](std::uint64_t target, qel_core::NativeEvent event) {
            events->push_back({target, std::move(event)});
        });
        root = record.root_view;
        content_width = record.content_width;
        content_height = record.content_height;
        EXPECT_EQ(record.toolkit.main_root_view, record.root_view);
        ASSERT_TRUE(record.toolkit.application);
        toolkit->emplace(std::move(record.toolkit));
        auto* application = (*toolkit)->application.as<GApplication>();

        // What the app leaves for after the first frame waits for the main window to paint it.
        EXPECT_TRUE(qel_core::present::first_frame_pending());
        qel_core::present::after_first_frame([&] {
            GtkWidget* window = gtk_widget_get_ancestor(root.as<GtkWidget>(), GTK_TYPE_WINDOW);
            GdkFrameClock* clock = window != nullptr ? gtk_widget_get_frame_clock(window) : nullptr;
            painted_before_held_work =
                clock != nullptr && gdk_frame_clock_get_frame_counter(clock) > 0 && gtk_widget_get_mapped(window);
            held_work_ran = true;
        });
        EXPECT_FALSE(held_work_ran);
        steps.then("the work held for after the first frame to run", [&] { return held_work_ran; });
        steps.then("a check of the first frame", [&] {
            EXPECT_TRUE(painted_before_held_work);
            EXPECT_FALSE(qel_core::present::first_frame_pending());
            return true;
        });
        // The main window reports its content size to the app.
        steps.then("the main window's size reported",
                   [&] { return has_event(*events, qel_core::kAppTarget, EventKind::SizeChanged); });
        // A second activation builds nothing.
        steps.then("a second activation", [&, application] {
            g_application_activate(application);
            EXPECT_EQ(g_list_length(gtk_application_get_windows(GTK_APPLICATION(application))), 1u);
            return true;
        });
        // An event emitted from a widget handler reaches the sink; a failing handler is contained.
        steps.then("a click on a probe button", [&] {
            GtkWidget* button = gtk_button_new_with_label("probe");
            gtk_fixed_put(GTK_FIXED(root.get()), button, 0, 0);
            connect_guarded<void(GtkButton*)>(
                button, "clicked", [kButtonNode](GtkButton*) { emit_event(kButtonNode, native_event::click()); });
            connect_guarded<void(GtkButton*)>(button, "clicked", [](GtkButton*) { qel::panic("handler broke"); });
            logger->clear();
            g_signal_emit_by_name(button, "clicked");
            EXPECT_TRUE(has_event(*events, kButtonNode, EventKind::ButtonPressed));
            EXPECT_EQ(logger->count(qel::log::Level::Error, "panic contained at an FFI boundary: handler broke"), 1u);
            return true;
        });
        // A secondary window opens, reports its size and closes with a close request.
        steps.then("a secondary window opened", [&] {
            qel_spec::AppDescription window = qel_spec::AppDescription::new_description();
            window.window_size = {400, 300};
            secondary = shell::open_window(**toolkit, kSecondaryKey, window, shell::ShellWindowKind::Window);
            EXPECT_TRUE(secondary.has_value());
            EXPECT_EQ((*toolkit)->windows.size(), 1u);
            return true;
        });
        steps.then("the secondary window's size reported",
                   [&] { return has_event(*events, kSecondaryKey, EventKind::SizeChanged); });
        steps.then("the secondary window closed", [&] {
            EXPECT_NE(shell::window_for_root(**toolkit, secondary->as<GtkWidget>()), nullptr);
            shell::close_window(**toolkit, secondary->as<GtkWidget>());
            return true;
        });
        steps.then("the secondary window's close reported",
                   [&] { return has_event(*events, kSecondaryKey, EventKind::WindowCloseRequest); });
        // A plain dialog is built at once, presented on idle, sized, and reports its close.
        steps.then("a dialog opened", [&] {
            qel_spec::AppDescription spec = qel_spec::AppDescription::new_description();
            spec.window_size = {400, 200};
            dialog_root = shell::open_window(**toolkit, kDialogKey, spec, shell::ShellWindowKind::Dialog);
            EXPECT_TRUE(dialog_root.has_value());
            auto record = shell::dialog_for_root(dialog_root->as<GtkWidget>());
            EXPECT_TRUE(record != nullptr);
            return true;
        });
        steps.then("the dialog presented", [&] {
            auto record = shell::dialog_for_root(dialog_root->as<GtkWidget>());
            return record && record->presented;
        });
        steps.then("the dialog's size reported",
                   [&] { return has_event(*events, kDialogKey, EventKind::SizeChanged); });
        steps.then("the dialog closed", [&] {
            auto record = shell::dialog_for_root(dialog_root->as<GtkWidget>());
            ObjectRef window = *record->dialog.borrow();
            int width = 0, height = 0;
            gtk_window_get_default_size(window.as<GtkWindow>(), &width, &height);
            EXPECT_EQ(width, 640);
            EXPECT_GT(height, 200);
            shell::close_window(**toolkit, dialog_root->as<GtkWidget>());
            return true;
        });
        steps.then("the dialog's activity and close reported and its record gone", [&] {
            return has_event(*events, kDialogKey, EventKind::WindowActive) &&
                   has_event(*events, kDialogKey, EventKind::WindowCloseRequest) &&
                   shell::dialog_for_root(dialog_root->as<GtkWidget>()) == nullptr;
        });
        // A preferences dialog closed before it was ever shown reports its close on a later idle.
        steps.then("a preferences dialog closed before it showed", [&] {
            early_dialog = shell::open_window(**toolkit, kEarlyKey, qel_spec::AppDescription::new_description(),
                                              shell::ShellWindowKind::Preferences);
            EXPECT_TRUE(early_dialog.has_value());
            shell::close_window(**toolkit, early_dialog->as<GtkWidget>());
            EXPECT_FALSE(has_event(*events, kEarlyKey, EventKind::WindowCloseRequest));
            return true;
        });
        steps.then("the early dialog's close reported",
                   [&] { return has_event(*events, kEarlyKey, EventKind::WindowCloseRequest); });
        steps.start(application);
    });

    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(steps.finished());
    EXPECT_TRUE(is_qel_fixed(root.get()));
    EXPECT_EQ(content_width, 720);
    EXPECT_EQ(content_height, 733);
    // Shutdown reports WillTerminate to the app.
    EXPECT_TRUE(delivered_will_terminate(*events));
    toolkit->reset();
}

// Runs a probe application whose first idle calls `end`, and checks that the loop returned by that
// ending (not by the probe giving up after 20 s) through "shutdown", which tells the app
// WillTerminate (where the open screen saves).
void expect_quit_through_shutdown(const char* app_id, const std::function<void()>& end, const char* ending) {
    qel::testing::ScopedEnv env;
    env.set("QEL_APP_ID", app_id);
    qel_spec::AppDescription description = qel_spec::AppDescription::new_description();
    description.name = "Probe";
    description.window_size = {480, 640};

    auto events = std::make_shared<std::vector<Received>>();
    auto toolkit = std::make_shared<std::optional<GtkToolkit>>();
    bool gave_up = false;
    run(build_renderer_registry_from({}), description, [&](LaunchRecord record) {
        set_event_sink([events](std::uint64_t target, qel_core::NativeEvent event) {
            events->push_back({target, std::move(event)});
        });
        toolkit->emplace(std::move(record.toolkit));
        ObjectRef application = (*toolkit)->application;
        add_idle(G_PRIORITY_DEFAULT_IDLE, [&] { end(); });
        add_timeout(20000, G_PRIORITY_DEFAULT, [&, application] {
            gave_up = true;
            g_application_quit(application.as<GApplication>());
        });
    });
    EXPECT_FALSE(gave_up) << ending << " did not end the main loop";
    EXPECT_TRUE(delivered_will_terminate(*events));
    toolkit->reset();
}

// The signals a desktop, a session and a terminal end a program with take the close button's quit;
// once the launcher wound down, the process ends by the signal itself.
class EndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignal, QuitsThroughShutdownAndThenEndsByTheSignal) {
    bool sent = false;
    expect_quit_through_shutdown(
        "org.example.QelEndingProbe",
        [&] {
            sent = true;
            ::raise(GetParam());
        },
        "the signal");
    EXPECT_TRUE(sent);
    EXPECT_EXIT(finish_ending(), ::testing::KilledBySignal(GetParam()), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, ::testing::Values(SIGTERM, SIGHUP, SIGINT));

// In a dying child: a probe application whose first idle reports its display closed. Its sink saves
// a value as WillTerminate comes and, as DidExit comes, says whether the store's file holds it.
void run_a_probe_that_loses_its_display() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qel-display-probe-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    qel::testing::ScopedEnv env;
    env.set("QEL_APP_ID", "org.example.QelDisplayProbe");
    env.set("QEL_PREFS_DIR", folder.string());
    qel_spec::AppDescription description = qel_spec::AppDescription::new_description();
    description.name = "Probe";
    description.window_size = {480, 640};
    auto toolkit = std::make_shared<std::optional<GtkToolkit>>();
    run(build_renderer_registry_from({}), description, [&](LaunchRecord record) {
        set_event_sink([folder](std::uint64_t target, qel_core::NativeEvent event) {
            if (target != qel_core::kAppTarget || event.kind != EventKind::Lifecycle) return;
            const auto phase = static_cast<qel_core::lifecycle::Phase>(*event.as<std::uint8_t>());
            if (phase == qel_core::lifecycle::Phase::WillTerminate) {
                (void)qel_part_preferences::set("probe.round", "kept");
                std::fprintf(stderr, "[WillTerminate]");
            } else if (phase == qel_core::lifecycle::Phase::DidExit) {
                std::ifstream file(folder / "org.example.QelDisplayProbe.store");
                const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
                std::filesystem::remove_all(folder);
                std::fprintf(stderr, "[DidExit: %s]",
                             text.find("probe.round=kept\n") != std::string::npos ? "saved" : "not saved");
            }
            std::fflush(stderr);
        });
        toolkit->emplace(std::move(record.toolkit));
        add_idle(G_PRIORITY_DEFAULT_IDLE, [] {
            g_signal_emit_by_name(gdk_display_get_default(), "closed", TRUE);
            std::fprintf(stderr, "[the main loop went on]");
        });
    });
    std::fprintf(stderr, "[the run returned]");
}

// The display reporting that it closed ends the process on the spot, where the main loop would go
// on painting on it: the app is told WillTerminate, what it saved then is in the store's file by
// DidExit, nothing of the loop runs after the report, and the status is a failure's.
TEST(ApplicationOnDisplay, TheDisplayClosingSavesAndEndsAtOnce) {
    // GTK runs threads of its own: the dying child starts afresh instead of forking this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_a_probe_that_loses_its_display(), ::testing::ExitedWithCode(EXIT_FAILURE),
                "\\[WillTerminate\\]\\[DidExit: saved\\]$");
}

}  // namespace
}  // namespace qel_toolkit_gtk
