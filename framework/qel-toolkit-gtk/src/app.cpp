// Running the application: start-up, activation of the main window, opened files and shutdown.

#include "qel_toolkit_gtk/app.hpp"
#include "qel_toolkit_gtk/children.hpp"

#include <adwaita.h>
#include <malloc.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "qel/gobject_ref.hpp"
#include "qel/log.hpp"
#include "qel/saturating.hpp"
#include "qel_core/environment/ambient.hpp"
#include "qel_core/environment/size_classes.hpp"
#include "qel_core/environment/documents.hpp"
#include "qel_core/tasks/after_first_frame.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_spec/dirs.hpp"
#include "qel_spec/fonts.hpp"
#include "qel_spec/platform.hpp"
#include "qel_toolkit_gtk/env.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/input.hpp"
#include "qel_toolkit_gtk/label_style.hpp"
#include "qel_toolkit_gtk/style.hpp"
#include "qel_toolkit_gtk/stylesheets.hpp"
#include "qel_toolkit_gtk/state.hpp"
#include "qel_toolkit_gtk/windows.hpp"

namespace qel_toolkit_gtk {

namespace {

constexpr const char* kTarget = "qel_toolkit_gtk";
constexpr const char* kShellTarget = "qel_toolkit_gtk::shell";

void register_bundled_fonts() {
    for (const std::filesystem::path& file : qel_spec::app_font_files()) {
        if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.c_str()))) {
            QEL_LOG_WARN(kTarget, "could not register bundled font {}", file.string());
        }
    }
}

// The bundled fonts, registered in a thread of their own. The first registration is fontconfig's
// first call, which reads its whole configuration and font cache; it runs while the application
// registers on the bus and starts up, which look no font up, and the first window waits for it.
// It starts once the display is open: opening it changes the environment fontconfig reads.
class BundledFonts {
public:
    BundledFonts() {
        try {
            worker_ = std::thread(register_bundled_fonts);
        } catch (const std::system_error&) {
            register_bundled_fonts();
        }
    }
    BundledFonts(const BundledFonts&) = delete;
    BundledFonts& operator=(const BundledFonts&) = delete;
    ~BundledFonts() { wait(); }

    // Returns once every file is registered.
    void wait() {
        if (worker_.joinable()) worker_.join();
    }

private:
    std::thread worker_;
};

// Shared with the "activate" handler; the first activation takes the description out.
struct ActivationCell {
    GtkToolkit toolkit;
    ActivateHook hook;
    std::optional<qel_spec::AppDescription> description;
    // The main window once built: a later activation (a second launch, opened files) presents it.
    WeakRef main_window;
    std::shared_ptr<BundledFonts> fonts;
};

// Per UI thread: the system value of "gtk-enable-animations" before the backend turned animations
// off (2: not recorded) and the guard raised while the backend itself writes the property; whether
// an appearance refresh is already queued; whether the application is held open; the main window
// whose close the window manager may ask for while a modal window is open.
struct StartupState {
    std::uint8_t recorded = 2;
    bool writing = false;
    bool appearance_pending = false;
    bool application_held = false;
    WeakRef closable_main_window;
    bool watching_surface_closes = false;
};
StartupState& startup_state() { return PerThread<StartupState>::get(); }

// The application's shown modal windows but `besides`: while one is open, GTK drops the window
// manager's close of any other window (the modal one takes every input of the group).
std::vector<ObjectRef> open_modal_windows(GtkWindow* besides) {
    std::vector<ObjectRef> modals;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* at = toplevels; at != nullptr; at = at->next) {
        auto* window = static_cast<GtkWindow*>(at->data);
        if (window != besides && gtk_window_get_modal(window) && gtk_widget_get_visible(GTK_WIDGET(window)))
            modals.push_back(ObjectRef::retain(window));
    }
    g_list_free(toplevels);
    return modals;
}

// The window manager's close of the main window (WM_DELETE_WINDOW: a desktop's title bar button, a
// task bar's "Close") comes while the preferences or another modal window is open: GTK would drop
// it and the program would go on as if not asked. The person asked to close the program, so the
// modal windows close first, each as its own close does (what they hold is told and saved), and
// then the main window, as its close button does.
gboolean on_surface_event(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    ffi_guard([&] {
        if (count < 2 || !G_VALUE_HOLDS_POINTER(&values[1])) return;
        auto* event = static_cast<GdkEvent*>(g_value_get_pointer(&values[1]));
        if (event == nullptr || gdk_event_get_event_type(event) != GDK_DELETE) return;
        ObjectRef main = startup_state().closable_main_window.lock();
        if (!main || g_value_get_object(&values[0]) != gtk_native_get_surface(main.as<GtkNative>())) return;
        std::vector<ObjectRef> modals = open_modal_windows(main.as<GtkWindow>());
        if (modals.empty()) return;
        // After the event: GTK is still handing it on, with the windows in use. The main window
        // closes once the app has taken in the modal windows' closes, as when a person closes one
        // and then the other.
        add_idle(G_PRIORITY_DEFAULT, [main = WeakRef(main.get()), modals = std::move(modals)] {
            for (const ObjectRef& modal : modals) gtk_window_close(modal.as<GtkWindow>());
            add_idle(G_PRIORITY_DEFAULT_IDLE, [main] {
                if (ObjectRef live = main.lock()) gtk_window_close(live.as<GtkWindow>());
            });
        });
    });
    return TRUE;
}

void watch_main_window_close(GtkWindow* window) {
    StartupState& state = startup_state();
    state.closable_main_window.set(window);
    if (std::exchange(state.watching_surface_closes, true)) return;
    // An emission hook, since the window's own handler of its surface's events stops the emission.
    g_signal_add_emission_hook(g_signal_lookup("event", GDK_TYPE_SURFACE), 0, on_surface_event, nullptr, nullptr);
}

int clamp_i32(double value) { return qel::saturating_cast<int>(value); }

void force_animations_off(GtkSettings* settings) {
    gboolean enabled = FALSE;
    g_object_get(settings, "gtk-enable-animations", &enabled, nullptr);
    StartupState& state = startup_state();
    if (state.recorded == 2) state.recorded = enabled ? 1 : 0;
    if (enabled) {
        state.writing = true;
        g_object_set(settings, "gtk-enable-animations", FALSE, nullptr);
        state.writing = false;
    }
}

// The system changed its animations setting: remember the user's value, keep ours off, and let the
// core re-read reduced motion.
void animations_setting_changed(GtkSettings* settings) {
    StartupState& state = startup_state();
    if (state.writing) return;
    if (state.recorded != 2) {
        gboolean enabled = FALSE;
        g_object_get(settings, "gtk-enable-animations", &enabled, nullptr);
        state.recorded = enabled ? 1 : 0;
        if (enabled) {
            state.writing = true;
            g_object_set(settings, "gtk-enable-animations", FALSE, nullptr);
            state.writing = false;
        }
    }
    qel_core::refresh_reduce_motion();
}

void text_resolution_changed() {
    add_idle(G_PRIORITY_DEFAULT_IDLE, [] {
        // Label sizes are in points; their pixel sizes follow the new resolution first.
        reapply_label_styles();
        qel_core::text_scale_changed();
    });
}

// One appearance refresh per burst of style-manager notifications.
void appearance_changed() {
    forget_role_colors();
    StartupState& state = startup_state();
    if (state.appearance_pending) return;
    state.appearance_pending = true;
    add_idle(G_PRIORITY_DEFAULT_IDLE, [] {
        startup_state().appearance_pending = false;
        refresh_appearance_styles();
    });
}

void on_startup(GApplication*) {
    const bool scripted = env_var("QEL_SCRIPT").value_or("").size() > 0;
    GtkSettings* settings = gtk_settings_get_default();
    if ((scripted || qel_core::reduce_motion_now()) && settings != nullptr) force_animations_off(settings);

    AdwStyleManager* style = adw_style_manager_get_default();
    for (const char* property : {"notify::dark", "notify::high-contrast"}) {
        connect_guarded<void(AdwStyleManager*, GParamSpec*)>(
            style, property, [](AdwStyleManager*, GParamSpec*) { appearance_changed(); });
    }
    // The accent colour is newer than this libadwaita; follow it only where it exists.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(style), "accent-color") != nullptr) {
        connect_guarded<void(AdwStyleManager*, GParamSpec*)>(
            style, "notify::accent-color", [](AdwStyleManager*, GParamSpec*) { appearance_changed(); });
    }
    if (settings != nullptr) {
        connect_guarded<void(GtkSettings*, GParamSpec*)>(
            settings, "notify::gtk-enable-animations",
            [](GtkSettings* changed, GParamSpec*) { animations_setting_changed(changed); });
        connect_guarded<void(GtkSettings*, GParamSpec*)>(settings, "notify::gtk-xft-dpi",
                                                         [](GtkSettings*, GParamSpec*) { text_resolution_changed(); });
    }

    std::optional<std::string> theme = env_var("QEL_THEME");
    if (theme == "light") adw_style_manager_set_color_scheme(style, ADW_COLOR_SCHEME_FORCE_LIGHT);
    if (theme == "dark") adw_style_manager_set_color_scheme(style, ADW_COLOR_SCHEME_FORCE_DARK);

    install_adwaita_stylesheets();
    if (GdkDisplay* display = gdk_display_get_default()) {
        ObjectRef provider = ObjectRef::adopt(gtk_css_provider_new());
        constexpr std::string_view css = "viewport { background-color: @view_bg_color; }";
        gtk_css_provider_load_from_data(provider.as<GtkCssProvider>(), css.data(), static_cast<gssize>(css.size()));
        gtk_style_context_add_provider_for_display(display, provider.as<GtkStyleProvider>(),
                                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    follow_layout_direction();
    // GTK began reading the icon theme's folders in a thread of its own when it opened the display;
    // the icon resources the application and libadwaita added since made it drop what it had read,
    // and the window's first icons would read it all again on this thread, before the first frame.
    // Told that the theme setting changed (its value stays), the theme reads them again in its
    // thread, now with every resource in place.
    if (settings != nullptr) g_object_notify(G_OBJECT(settings), "gtk-icon-theme-name");
}

void verify_font_families(GtkWidget* window) {
    std::vector<std::filesystem::path> files = qel_spec::app_font_files();
    if (files.empty()) return;
    std::vector<std::string> families;
    PangoFontFamily** listed = nullptr;
    int count = 0;
    pango_context_list_families(gtk_widget_get_pango_context(window), &listed, &count);
    qel::GMemory<PangoFontFamily*> owned_list(listed);
    for (int i = 0; i < count; ++i) families.emplace_back(pango_font_family_get_name(listed[i]));
    for (const std::filesystem::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) continue;
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::optional<qel_spec::FontNames> names = qel_spec::font_family_names(bytes);
        if (!names) continue;
        const bool found = std::any_of(families.begin(), families.end(), [&](const std::string& family) {
            return g_ascii_strcasecmp(family.c_str(), names->family.c_str()) == 0;
        });
        if (!found) {
            QEL_LOG_WARN(kTarget,
                         "bundled font family {} ({}) did not register with Pango \u2014 labels using it will fall "
                         "back to the default face",
                         names->family, file.string());
        }
    }
}

void apply_icon_theme(GtkWindow* window) {
    std::optional<std::string> directory = env_var("QEL_ICON_THEME_DIR");
    std::optional<std::string> icon = env_var("QEL_ICON_NAME");
    if (!directory || !icon) return;
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return;
    gtk_icon_theme_add_search_path(gtk_icon_theme_get_for_display(display), directory->c_str());
    gtk_window_set_icon_name(window, icon->c_str());
}

// Re-sizes the first window once the header bar has its real height (capture sizing only).
void correct_capture_size(GtkWindow* window, GtkWidget* header, double width, double height, int measured) {
    WeakRef weak_window(window);
    WeakRef weak_header(header);
    add_idle(G_PRIORITY_DEFAULT_IDLE, [weak_window, weak_header, width, height, measured] {
        ObjectRef live_window = weak_window.lock();
        ObjectRef live_header = weak_header.lock();
        if (!live_window || !live_header) return;
        const int allocated = gtk_widget_get_height(live_header.as<GtkWidget>());
        if (allocated > 0 && allocated != measured) {
            gtk_window_set_default_size(live_window.as<GtkWindow>(), clamp_i32(width), clamp_i32(allocated + height));
        }
    });
}

// Once the main window has painted its first frame, what start-up left for later runs (at idle
// after that frame, so the frame never waits for it), and then the memory start-up used only for a
// while (catalogs parsed, lists built and copied, shaders compiled) goes back to the system. The
// allocator returns only what is free at the top of its heap by itself; what start-up freed in the
// middle would stay resident.
void after_first_frame_of(GtkWindow* window) {
    qel_core::present::expect_first_frame();
    auto asked = std::make_shared<bool>(false);
    connect_guarded<void(GtkWidget*)>(GTK_WIDGET(window), "map", [asked](GtkWidget* mapped) {
        GdkFrameClock* clock = gtk_widget_get_frame_clock(mapped);
        if (clock == nullptr || std::exchange(*asked, true)) return;
        auto handler = std::make_shared<gulong>(0);
        *handler = connect_guarded<void(GdkFrameClock*)>(clock, "after-paint", [handler](GdkFrameClock* painted) {
            if (*handler == 0) return;
            g_signal_handler_disconnect(painted, std::exchange(*handler, 0));
            add_idle(G_PRIORITY_DEFAULT_IDLE, [] {
                qel_core::present::first_frame_shown();
                (void)malloc_trim(0);
            });
        });
    });
}

void activate_main_window(ActivationCell& cell, GApplication* application) {
    // Nothing has looked a font up yet: the bundled ones are in place before anything does.
    if (cell.fonts) cell.fonts->wait();
    if (!cell.description) {
        if (ObjectRef window = cell.main_window.lock()) gtk_window_present(window.as<GtkWindow>());
        return;
    }
    qel_spec::AppDescription description = std::move(*cell.description);
    cell.description.reset();

    shell::AppWindow built =
        shell::new_app_window(GTK_APPLICATION(application), description, qel_core::kAppTarget, true);
    auto* window = built.window.as<GtkWindow>();
    cell.main_window.set(window);
    if (std::optional<double> inset = shell::overlay_inset(window)) {
        QEL_LOG_DEBUG(kShellTarget, "gtk: overlay title bar inset {}", *inset);
        qel_core::ambient::set_safe_area(qel_core::ambient::SafeAreaInsets{*inset, 0, 0, 0});
    }
    // The screen's scale before the window is shown (GTK answers with the first monitor's then), so
    // that what is built for the first frame can be made for it, and again whenever the window moves
    // to a screen of another scale.
    qel_core::set_display_scale(gtk_widget_get_scale_factor(GTK_WIDGET(window)));
    connect_guarded<void(GtkWindow*, GParamSpec*)>(window, "notify::scale-factor", [](GtkWindow* scaled, GParamSpec*) {
        qel_core::set_display_scale(gtk_widget_get_scale_factor(GTK_WIDGET(scaled)));
    });
    const int header = shell::header_height(window).value_or(0);
    const double width = description.window_size.width;
    const double height = description.window_size.height;
    const bool capture_sizing = qel_spec::capture_scale_from_env().has_value();
    if (capture_sizing && header > 0 && built.header_bar) {
        int measured = 0;
        gtk_widget_measure(built.header_bar.as<GtkWidget>(), GTK_ORIENTATION_VERTICAL, -1, nullptr, &measured, nullptr,
                           nullptr);
        if (measured <= 0) measured = kDefaultHeaderHeight;
        gtk_window_set_default_size(window, clamp_i32(width), clamp_i32(height + measured));
        correct_capture_size(window, built.header_bar.as<GtkWidget>(), width, height, measured);
    }
    // What is built from here on may leave work for after the window's first frame.
    after_first_frame_of(window);
    // A warning for the log only: the families are listed and the font files read once the home
    // screen shows.
    qel_core::present::after_first_frame([weak_window = WeakRef(window)] {
        if (ObjectRef live = weak_window.lock()) verify_font_families(live.as<GtkWidget>());
    });
    apply_icon_theme(window);

    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    connect_guarded<gboolean(GtkEventControllerKey*, guint, guint, GdkModifierType)>(
        keys, "key-pressed",
        [](GtkEventControllerKey*, guint keyval, guint, GdkModifierType) -> gboolean {
            return shell::main_key_pressed(keyval) ? TRUE : FALSE;
        },
        FALSE);
    gtk_widget_add_controller(GTK_WIDGET(window), keys);
    input::track_input_modality(GTK_WIDGET(window));

    cell.toolkit.main_root_view = built.root_view;
    cell.toolkit.application = ObjectRef::retain(application);

    ObjectRef held_application = ObjectRef::retain(application);
    connect_guarded<gboolean(GtkWindow*)>(
        window, "close-request",
        [held_application](GtkWindow*) -> gboolean {
            if (shell::application_held()) {
                emit_event(qel_core::kAppTarget, native_event::close_request());
            } else {
                quit_application(held_application.as<GApplication>());
            }
            return FALSE;
        },
        FALSE);

    watch_main_window_close(window);

    auto [content_width, content_height] = content_size_for(width, height, header, capture_sizing);
    ActivateHook hook = std::move(cell.hook);
    cell.hook = nullptr;
    if (hook) hook(LaunchRecord{std::move(cell.toolkit), built.root_view, content_width, content_height});

    WeakRef weak_application(application);
    connect_guarded<void(GtkWindow*, GParamSpec*)>(window, "notify::is-active",
                                                   [weak_application](GtkWindow*, GParamSpec*) {
                                                       // Above the frame clock's redraw, so that a
                                                       // window busy with frames still pauses and
                                                       // saves at once when the player leaves it.
                                                       add_idle(G_PRIORITY_DEFAULT, [weak_application] {
                                                           if (ObjectRef live = weak_application.lock())
                                                               shell::update_app_active(live.as<GApplication>());
                                                       });
                                                   });
    gtk_window_present(window);
}

void open_files(GApplication* application, GFile** files, int count) {
    std::vector<std::string> uris;
    for (int i = 0; i < count; ++i) {
        qel::GMemory<char> uri(g_file_get_uri(files[i]));
        uris.emplace_back(uri ? uri.get() : "");
    }
    if (qel::log::would_log(qel::log::Level::Debug)) {
        std::string listed = "[";
        for (std::size_t i = 0; i < uris.size(); ++i) listed += (i ? ", " : "") + qel::quoted(uris[i]);
        listed += "]";
        QEL_LOG_DEBUG(kTarget, "gtk: open request {}", listed);
    }
    qel_core::documents::post_open_files(std::move(uris));
    g_application_activate(application);
}

}  // namespace

std::string application_id_from(const std::optional<std::string>& configured) {
    const std::string builtin(qel_spec::builtin_app_id());
    if (!configured) return builtin;
    // GLib refuses an invalid id and the start-up would fail; the built-in one always works.
    if (!g_application_id_is_valid(configured->c_str())) {
        QEL_LOG_WARN(kTarget, "QEL_APP_ID {} is not a valid application id; using {}", qel::quoted(*configured),
                     builtin);
        return builtin;
    }
    return *configured;
}

std::pair<double, double> content_size_for(double width, double height, int header_height, bool capture_sizing) {
    if (header_height == 0 || capture_sizing) return {width, height};
    return {width, std::fmax(height - kDefaultHeaderHeight, 0.0)};
}

void run(GtkToolkit toolkit, qel_spec::AppDescription description, ActivateHook hook) {
    claim_theme_before_display();
    // Without a display GTK would only warn and the program would end as if all went well.
    if (!gtk_init_check()) {
        QEL_LOG_ERROR(kTarget, "no display found: {} needs a graphical session (DISPLAY or WAYLAND_DISPLAY)",
                      description.name);
        // Nothing was started to be wound down; the exit handlers would report a clean end.
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);
    }
    auto fonts = std::make_shared<BundledFonts>();
    const std::string app_id = application_id_from(env_var("QEL_APP_ID"));
    ObjectRef application = ObjectRef::adopt(g_object_new(ADW_TYPE_APPLICATION, "application-id", app_id.c_str(),
                                                          "flags", G_APPLICATION_HANDLES_OPEN, nullptr));

    connect_guarded<void(GApplication*, GFile**, int, const char*)>(
        application.get(), "open",
        [](GApplication* app, GFile** files, int count, const char*) { open_files(app, files, count); });
    connect_guarded<void(GApplication*)>(application.get(), "startup", [](GApplication* app) { on_startup(app); });

    ObjectRef quit = ObjectRef::adopt(g_simple_action_new("quit", nullptr));
    WeakRef weak_application(application.get());
    connect_guarded<void(GSimpleAction*, GVariant*)>(quit.get(), "activate",
                                                     [weak_application](GSimpleAction*, GVariant*) {
                                                         if (ObjectRef live = weak_application.lock())
                                                             quit_application(live.as<GApplication>());
                                                     });
    g_action_map_add_action(G_ACTION_MAP(application.get()), quit.as<GAction>());
    const char* accels[] = {"<Primary>q", nullptr};
    gtk_application_set_accels_for_action(application.as<GtkApplication>(), "app.quit", accels);

    // The store writes its changes on a thread of its own: whatever the quit saved is in the file
    // before the program ends, unless the file cannot take it within a few seconds (another process
    // holds its lock), and then the store names what is left unwritten.
    connect_guarded<void(GApplication*)>(application.get(), "shutdown", [](GApplication*) {
        emit_shutdown();
        (void)qel_part_preferences::flush_for_exit();
    });
    watch_endings(application.as<GApplication>());

    auto cell = std::make_shared<ActivationCell>(
        ActivationCell{std::move(toolkit), std::move(hook), std::move(description), WeakRef(), std::move(fonts)});
    auto cell_in_use = std::make_shared<bool>(false);
    connect_guarded<void(GApplication*)>(application.get(), "activate", [cell, cell_in_use](GApplication* app) {
        if (*cell_in_use) qel::panic("qel-toolkit-gtk: the activation cell is already borrowed");
        *cell_in_use = true;
        struct Release {
            bool& flag;
            ~Release() { flag = false; }
        } release{*cell_in_use};
        activate_main_window(*cell, app);
    });

    // The program's name is its application id, so the window's class (WM_CLASS) names the app as
    // its desktop entry does, and no two programs on this framework share one.
    g_set_prgname(app_id.c_str());
    std::vector<std::string> arguments{app_id};
    std::vector<std::string> documents = qel_core::documents::open_files_from_args();
    if (!documents.empty()) {
        arguments.emplace_back("--");
        arguments.insert(arguments.end(), documents.begin(), documents.end());
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    g_application_run(application.as<GApplication>(), static_cast<int>(arguments.size()), argv.data());
}

void schedule_idle(qel_reactive::Task task) { add_idle(G_PRIORITY_DEFAULT, std::move(task)); }

void schedule_timeout(std::uint32_t delay_ms, qel_reactive::Task task) {
    add_timeout(delay_ms, G_PRIORITY_DEFAULT, std::move(task));
}

std::vector<std::string> system_locale() { return qel_spec::os_locales(); }

namespace {

class PreferenceNavStore final : public qel_core::nav::NavStore {
public:
    std::optional<std::string> load(const std::string& key) override {
        return qel_part_preferences::get("qel.nav." + key);
    }
    void save(const std::string& key, const std::string& value) override {
        (void)qel_part_preferences::set("qel.nav." + key, value);
    }
};

}  // namespace

std::shared_ptr<qel_core::nav::NavStore> make_nav_store() { return std::make_shared<PreferenceNavStore>(); }

void install_nav_store() { qel_core::nav::set_nav_store(make_nav_store()); }

namespace shell {

void hold_application(bool hold) {
    bool& held = startup_state().application_held;
    if (held == hold) return;
    held = hold;
    GApplication* application = g_application_get_default();
    if (application == nullptr) return;
    if (hold) {
        g_application_hold(application);
    } else {
        g_application_release(application);
    }
}
bool application_held() { return startup_state().application_held; }

}  // namespace shell

bool animations_disabled() {
    // While the backend forces GTK's animations off, the user's own setting is the recorded one.
    if (startup_state().recorded != 2) return startup_state().recorded == 0;
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) return false;
    gboolean enabled = TRUE;
    g_object_get(settings, "gtk-enable-animations", &enabled, nullptr);
    return enabled == FALSE;
}

namespace shell {

bool main_key_pressed(unsigned keyval) {
    if (keyval != GDK_KEY_Escape) return false;
    return dismiss_top_cover_on_escape();
}

void update_app_active(GApplication* application) {
    bool active = false;
    for (GList* item = gtk_application_get_windows(GTK_APPLICATION(application)); item != nullptr; item = item->next) {
        if (gtk_window_is_active(GTK_WINDOW(item->data))) active = true;
    }
    ToolkitState& state = toolkit_state();
    if (active == state.app_active) return;
    state.app_active = active;
    emit_event(qel_core::kAppTarget, native_event::lifecycle(active ? qel_core::lifecycle::Phase::DidBecomeActive
                                                                    : qel_core::lifecycle::Phase::WillResignActive));
}

}  // namespace shell

}  // namespace qel_toolkit_gtk
