#pragma once
// The backend's entry: `run` turns the app description into a running libadwaita application and
// hands the core the backend value, the main window's root view and its content size on the first
// activation. Also the small services the launcher needs before the loop starts: the two posters
// through which any thread reaches the UI thread, the navigation-state store and the locale list.

#include "qel_core/nav/nav.hpp"
#include "qel_reactive/poster.hpp"
#include "qel_spec/app.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel_toolkit_gtk {

// What the activate hook receives, in this order.
struct LaunchRecord {
    GtkToolkit toolkit;
    ObjectRef root_view;  // the main window's root QelFixed
    double content_width = 0;
    double content_height = 0;
};
using ActivateHook = std::move_only_function<void(LaunchRecord)>;

// The header allowance when a header bar measures nothing.
inline constexpr int kDefaultHeaderHeight = 47;

// Blocks in the GLib main loop until the application ends.
void run(GtkToolkit toolkit, qel_spec::AppDescription description, ActivateHook hook);

// The one way the application quits, whatever asked: the close button, the quit action, a signal.
// Its "shutdown" saves the open screen and writes the store.
void quit_application(GApplication* application);
// Routes SIGTERM, SIGHUP and SIGINT (on the main loop) into `quit_application`. The loss of the
// display (its "closed" signal, a broken X connection) does not wait for the main loop: the app is
// told WillTerminate (the open screen saves), the store writes, DidExit is told, and the process
// ends with a failure status (by the signal, if one asked first) before anything paints again.
void watch_endings(GApplication* application);
// Called last, once the launcher wound the run down: a run a signal ended ends the process by that
// signal, one whose display went away with a failure status; any other returns.
void finish_ending();

// Posters: any thread. The closure runs once on the UI thread (priority default), and is dropped
// with its source whether it ran or not.
void schedule_idle(qel_reactive::Task task);
void schedule_timeout(std::uint32_t delay_ms, qel_reactive::Task task);

std::vector<std::string> system_locale();

// The application id for the configured value (`QEL_APP_ID`): the value when GLib accepts it as an
// application id, else the app's built-in id, a build setting of the app (`qel_spec::builtin_app_id`;
// a warning when a value was refused).
std::string application_id_from(const std::optional<std::string>& configured);

// The navigation-state store over the preference store: each key lives under "qel.nav." + key.
std::shared_ptr<qel_core::nav::NavStore> make_nav_store();
void install_nav_store();

// The content size the activate hook is told: the described width, and the described height less
// the standard header allowance when there is a header and no capture scale (never below 0).
std::pair<double, double> content_size_for(double width, double height, int header_height, bool capture_sizing);

// Whether the user asked for reduced motion: the system setting the backend recorded before forcing
// GTK's animations off, else GTK's current setting.
bool animations_disabled();

namespace shell {

// Whether closing the main window only asks the core (held) or quits the application.
void hold_application(bool hold);
bool application_held();

// The Escape rule of the main window; true stops the key.
bool main_key_pressed(unsigned keyval);
// Lifecycle 2 or 3 for the app when whether any of its windows is active changed.
void update_app_active(GApplication* application);

}  // namespace shell

}  // namespace qel_toolkit_gtk
