// The launcher: the fixed order in which the process is prepared before the main loop runs, and in
// which it winds down after it.

#include <signal.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "activation.hpp"
#include "qel/env.hpp"
#include "qel/log.hpp"
#include "qel_app/app.hpp"
#include "qel_core/environment/lifecycle.hpp"
#include "qel_core/diagnostics/logging.hpp"
#include "qel_core/nav/nav.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/windows/windows.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_reactive/poster.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_script/start.hpp"
#include "qel_spec/hooks.hpp"
#include "qel_toolkit_gtk/app.hpp"
#include "qel_toolkit_gtk/env.hpp"
#include "qel_toolkit_gtk/services.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"

namespace qel_core::app {

namespace {

std::string_view trim_blanks(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\r\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::optional<double> parse_extent(std::string_view text) {
    const std::string owned(trim_blanks(text));
    if (owned.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(owned.c_str(), &end);
    if (end != owned.c_str() + owned.size()) return std::nullopt;
    return value;
}

// The posters hand every task to `defer`, so a task never runs inside a tree call.
void install_posters() {
    qel_reactive::install_main_poster([](qel_reactive::Task task) {
        qel_toolkit_gtk::schedule_idle([task = std::move(task)]() mutable { qel_core::tree::defer(std::move(task)); });
    });
    qel_reactive::install_delayed_poster([](std::uint32_t delay_ms, qel_reactive::Task task) {
        qel_toolkit_gtk::schedule_timeout(
            delay_ms, [task = std::move(task)]() mutable { qel_core::tree::defer(std::move(task)); });
    });
}

// The runtime sets its flush-scheduled flag before asking, so a burst of writes posts one flush.
void install_scheduler() {
    qel_reactive::set_scheduler_hook(std::make_shared<const std::function<void()>>(
        [] { qel_toolkit_gtk::schedule_idle([] { qel_core::tree::defer([] { qel_reactive::flush(); }); }); }));
}

// The catalog table must outlive the localizer, which keeps a view of it.
std::span<const qel_localization::CatalogEntry> keep_catalogs(const qel_spec::AppDescription& description) {
    static std::vector<qel_localization::CatalogEntry> kept;
    kept.clear();
    for (const auto& [locale, source] : description.catalogs) kept.push_back({locale, source});
    return kept;
}

// Once the main loop is over, what the run built goes while every per-thread state it reaches is
// still there: the windows close (their screens' scopes end and make their last saves), DidExit is
// told, the tree and what the tree state holds go, and the store writes what is left (waiting a few
// seconds at most, counted from the shutdown's own flush). Left to the thread's end, each state
// would go in an order of its own, and a release that reached one already destroyed would stop the
// program as it ends.
void wind_down() {
    if (qel_core::tree::has_tree()) qel_core::windows::quit();
    qel_core::lifecycle::emit(qel_core::lifecycle::Phase::DidExit);
    qel_core::tree::tear_down();
    (void)qel_part_preferences::flush_for_exit();
    qel_toolkit_gtk::finish_ending();
}

void launch(qel_toolkit_gtk::GtkToolkit registry, qel_spec::AppDescription description, RootBuilder root,
            std::optional<qel_core::ColorScheme> appearance) {
    qel_core::init_logging();
    qel_core::set_platform_name("linux-gtk");
    qel_core::set_toolkit_name("gtk");
    if (!description.display_name && !description.name.empty()) description.display_name = description.name;
    if (std::optional<std::string> asked = qel_toolkit_gtk::env_var("QEL_WINDOW")) {
        if (std::optional<qel_spec::WindowSize> size = window_size_from(*asked)) description.window_size = *size;
    }
    qel_core::windows::set_app_description(description);
    qel_spec::register_callback_hook([] { qel_reactive::end_turn(); });
    install_posters();
    install_scheduler();
    if (qel_core::toolkit_name() != std::optional<std::string>("mock")) qel_core::lifecycle::register_exit_handler();
    qel_core::lifecycle::set_app_identity(description.display_name.value_or(""), description.version);
    qel_core::lifecycle::emit(qel_core::lifecycle::Phase::WillLaunch);
    // Before the application starts: libadwaita's style manager then loads the stylesheets of this
    // appearance first, and the main window is never styled in another one.
    if (appearance) qel_toolkit_gtk::set_color_scheme(static_cast<std::uint8_t>(*appearance));

    qel_toolkit_gtk::run(std::move(registry), std::move(description),
                         [root = std::move(root)](qel_toolkit_gtk::LaunchRecord record) mutable {
                             on_activate(std::move(record), root);
                         });
    wind_down();
}

}  // namespace

std::optional<qel_spec::WindowSize> window_size_from(std::string_view value) {
    const std::size_t x = value.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    std::optional<double> width = parse_extent(value.substr(0, x));
    std::optional<double> height = parse_extent(value.substr(x + 1));
    if (!width || !height) return std::nullopt;
    // Only finite sizes: a window cannot be opened at an infinite extent.
    if (!(*width > 0) || !(*height > 0) || !std::isfinite(*width) || !std::isfinite(*height)) return std::nullopt;
    return qel_spec::WindowSize{*width, *height};
}

void start_automation() { qel_script::start(); }

void run(qel_spec::AppDescription description, RootBuilder root, std::optional<qel_core::ColorScheme> appearance) {
    // A write past the process's file-size limit (RLIMIT_FSIZE) raises SIGXFSZ at the thread that
    // wrote, and its default action ends the program, whoever wrote: the graphics driver's shader
    // cache, a log, the store. Ignored, every such write fails with EFBIG and its writer reports it.
    ::signal(SIGXFSZ, SIG_IGN);
    // The automation layer starts first, and it logs why it refused to start: logging must be set up
    // before it, or that line is lost. Setting it up again in `launch` changes nothing.
    qel_core::init_logging();
    start_automation();
    qel_toolkit_gtk::GtkToolkit registry = qel_toolkit_gtk::build_renderer_registry();
    const std::vector<std::string> locales = qel_toolkit_gtk::system_locale();
    qel_localization::add_preferred_locales(locales);
    if (!qel_core::nav::nav_store_installed()) qel_toolkit_gtk::install_nav_store();
    if (description.default_locale) {
        qel_localization_ui::install_app(keep_catalogs(description), *description.default_locale);
    }
    if (description.title) description.name = (*description.title)();
    launch(std::move(registry), std::move(description), std::move(root), appearance);
}

}  // namespace qel_core::app
