// Installing the settings surface and opening the settings and About.

#include "qel_piece_settings/state.hpp"

#include <algorithm>

#include "qel/log.hpp"
#include "qel_core/diagnostics/logging.hpp"
#include "qel_core/menu/menu.hpp"
#include "qel_core/nav/nav.hpp"
#include "qel_core/tree/functions.hpp"
#include "qel_core/windows/windows.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_piece_settings/cards.hpp"
#include "qel_piece_settings/content.hpp"
#include "qel_piece_settings/nav_stack.hpp"
#include "qel_pieces/toolbar.hpp"
#include "qel_reactive/runtime.hpp"

namespace qel_piece_settings {

namespace {

constexpr const char* kLogTarget = "qel_piece_settings";
// Capability codes: 41 the backend shows a preferences window, 53 it shows separate windows.
constexpr std::uint8_t kPreferencesWindowFeature = 41;
constexpr std::uint8_t kWindowsFeature = 53;

SubpagePusher g_subpage_pusher = nullptr;
AboutPresenter g_about_presenter = nullptr;

Text default_title() {
    return Text::dynamic([] {
        std::optional<std::string> toolkit = qel_core::toolkit_name();
        bool native = toolkit && (*toolkit == "gtk" || *toolkit == "qt");
        return qel_localization::tr(native ? "qel_preferences" : "qel_settings");
    });
}

bool unsupported(std::uint8_t feature) { return qel_core::supports(feature) == qel_core::tree::Support::NotOffered; }

void register_preferences_command() {
    SettingsThreadState& thread = thread_state();
    if (thread.commands_registered_preferences) return;
    thread.commands_registered_preferences = true;
    qel_core::menu::CommandId id = qel_core::menu::register_command(
        std::make_shared<const std::function<void()>>([] { qel_core::windows::open_preferences(); }));
    qel_core::windows::set_preferences_command(id);
}

void register_about_command() {
    SettingsThreadState& thread = thread_state();
    if (thread.commands_registered_about) return;
    thread.commands_registered_about = true;
    qel_core::menu::CommandId id = qel_core::menu::register_command(
        std::make_shared<const std::function<void()>>([] { qel_core::windows::open_about(); }));
    qel_core::windows::set_about_command(id);
}

// The description of a window the piece opens: the app's, with its own title and size.
qel_spec::AppDescription window_spec(std::string title, double width, double height, bool fit_height) {
    qel_spec::AppDescription spec =
        qel_core::windows::app_description().value_or(qel_spec::AppDescription::new_description());
    spec.title = nullptr;
    spec.name = std::move(title);
    spec.display_name = spec.name;
    spec.window_size.width = width;
    spec.window_size.height = height;
    spec.min_window_size.reset();
    spec.frame_key.reset();
    spec.fit_content_height = fit_height;
    return spec;
}

constexpr double kAboutWidth = 320;
constexpr double kAboutHeight = 480;
constexpr double kGroupPageWidth = 480;
constexpr double kGroupPageHeight = 560;

constexpr double kPreferencesWidth = 480;
constexpr double kPreferencesHeight = 640;

std::string about_name(const SettingsState& state) {
    return state.about && state.about->name ? qel_pieces::text_get_untracked(*state.about->name)
                                            : std::string("Quindle");
}

// "About <name>", in the language of the moment it is asked (the window keeps it once open).
std::string about_window_title(const SettingsState& state) {
    std::string locale = qel_reactive::untrack([] { return qel_localization::locale_signal().get(); });
    return qel_localization::format_app(locale, "qel_about_app", {{"app", about_name(state)}});
}

// The About window's content: the About page; where the backend shows no windows of its own, the
// page sits in a navigation stack of its own, titled "About <name>" in the language of each
// moment, whose bar carries the Done button that closes the window.
qel_pieces::BoxedPiece about_window_content(const std::shared_ptr<SettingsState>& state, bool with_navigation) {
    if (!with_navigation) return about_page(state);
    qel_localization_ui::LocalizedText title =
        qel_localization_ui::core_text("qel_about_app")
            .arg("app", qel_localization::LocalizedArg{qel_localization::LocalizedArg::String{about_name(*state)}});
    return qel_pieces::make_piece([state, title](const qel_core::NodeId& parent) {
        qel_reactive::Signal<std::vector<qel_pieces::nav::PageKey>> path(std::vector<qel_pieces::nav::PageKey>{});
        qel_pieces::nav::NavStackSpec spec(path, std::make_shared<const std::function<qel_pieces::BoxedPiece()>>(
                                                     [state] { return about_page(state); }));
        spec = std::move(spec).with_localized_title(title);
        qel_pieces::toolbar::ToolbarItem done = qel_pieces::toolbar::button(
            "about_done", qel_pieces::text_from_localized(qel_localization_ui::settings_done_text()));
        done.action = close_window_action("qel.about");
        spec.toolbar.push_back(std::move(done));
        return qel_pieces::nav::build_nav_stack(std::move(spec), parent);
    });
}

// Opens a window of its own whose content is the About page, 320 by 480 and shortened to the page.
void open_about_window(const std::shared_ptr<SettingsState>& state, bool with_navigation) {
    auto builder = std::make_shared<const std::function<void(qel_core::NodeId)>>(
        [state, with_navigation](qel_core::NodeId parent) {
            qel_pieces::build(about_window_content(state, with_navigation), parent);
        });
    (void)qel_core::windows::open_keyed_window(window_spec(about_window_title(*state), kAboutWidth, kAboutHeight, true),
                                               "qel.about", qel_core::windows::WindowKind::About, builder);
}

// The own window's route: "about", "settings" or a visible group's id, shown in the own window.
bool route_handler_own(const std::string& segment) {
    if (segment == "about") return qel_core::windows::open_about();
    std::shared_ptr<SettingsState> state = installed_state();
    if (!state) return false;
    if (segment == "settings") {
        open_preferences_window(state);
        return true;
    }
    if (state->visible_group(segment) == nullptr) return false;
    open_preferences_window(state);
    state->path.set({segment});
    return true;
}

void register_stacks(const std::shared_ptr<SettingsState>& state) {
    // The settings root's own navigation stack, registered while the window shows it, takes the
    // pages pushed below "settings"; this one only opens the window.
    if (state->uses_own_window()) {
        qel_core::nav::StackSpec own;
        own.select = [](const std::string& segment) { return route_handler_own(segment); };
        own.is_active = [] { return true; };
        qel_core::nav::register_stack(std::move(own));
        return;
    }
    qel_core::nav::StackSpec first;
    first.select = [](const std::string& segment) { return route_handler(segment); };
    first.push = [](const std::string& route) { return claim_settings(route); };
    first.is_active = [] { return true; };
    qel_core::nav::register_stack(std::move(first));
    qel_core::nav::StackSpec second;
    second.select = [](const std::string&) { return false; };
    second.push = [](const std::string& route) { return claim_group(route); };
    second.is_active = [] { return true; };
    qel_core::nav::register_stack(std::move(second));
}

}  // namespace

bool SettingsState::uses_own_window() const { return own_window && unsupported(kPreferencesWindowFeature); }

const SettingsGroup* SettingsState::visible_group(std::string_view id) const {
    for (const SettingsGroup& group : groups) {
        if (group.id == id && group_visible(group)) return &group;
    }
    return nullptr;
}

SettingsThreadState& thread_state() {
    thread_local SettingsThreadState state;
    return state;
}

std::shared_ptr<SettingsState> installed_state() { return thread_state().state; }

void add_provider(const SettingsProvider& provider) { thread_state().providers.push_back(&provider); }

void retain_providers(std::vector<const SettingsProvider*>& providers, const std::vector<std::string_view>& excluded) {
    std::erase_if(providers, [&](const SettingsProvider* provider) {
        if (std::find(excluded.begin(), excluded.end(), provider->id) != excluded.end()) return true;
        return provider->enabled != nullptr && !provider->enabled();
    });
}

std::shared_ptr<SettingsState> Preferences::install() && { return qel_piece_settings::install(std::move(*this)); }

std::shared_ptr<SettingsState> install(Preferences preferences) {
    std::vector<const SettingsProvider*> providers;
    auto add_once = [&providers](const SettingsProvider* provider) {
        if (std::find(providers.begin(), providers.end(), provider) == providers.end()) providers.push_back(provider);
    };
    if (!preferences.skip_table) {
        for (const SettingsProvider* provider : qel_core::LinkTable<Providers>::records()) add_once(provider);
        std::vector<const SettingsProvider*> registered = thread_state().providers;
        for (const SettingsProvider* provider : registered) add_once(provider);
    }
    for (const SettingsProvider* provider : preferences.providers) add_once(provider);
    retain_providers(providers, preferences.excluded_ids);

    std::vector<SettingsGroup> provider_groups;
    for (const SettingsProvider* provider : providers) {
        if (provider->init) provider->init();
        if (!provider->build) continue;
        SettingsGroup group = provider->build();
        group.order = provider->order;
        bool taken = std::any_of(provider_groups.begin(), provider_groups.end(),
                                 [&](const SettingsGroup& accepted) { return accepted.id == group.id; });
        if (taken) {
            QEL_LOG_ERROR(kLogTarget,
                          "qel-piece-settings: two providers contribute a group with the id {}; the second "
                          "is left out",
                          group.id);
            continue;
        }
        provider_groups.push_back(std::move(group));
    }

    std::vector<SettingsGroup> installed;
    for (SettingsGroup& group : preferences.groups) {
        auto same = [&](const SettingsGroup& accepted) { return accepted.id == group.id; };
        if (std::any_of(provider_groups.begin(), provider_groups.end(), same)) {
            QEL_LOG_ERROR(kLogTarget,
                          "qel-piece-settings: the group id {} belongs to a provider's group; the app's "
                          "group under that id is left out, give it another id",
                          group.id);
            continue;
        }
        if (std::any_of(installed.begin(), installed.end(), same)) {
            QEL_LOG_ERROR(kLogTarget, "qel-piece-settings: two groups have the id {}; the second is left out",
                          group.id);
            continue;
        }
        installed.push_back(std::move(group));
    }
    for (SettingsGroup& group : provider_groups) installed.push_back(std::move(group));
    std::stable_sort(installed.begin(), installed.end(),
                     [](const SettingsGroup& a, const SettingsGroup& b) { return a.order < b.order; });

    bool own_window = preferences.own_window == OwnWindow::Yes ||
                      (preferences.own_window == OwnWindow::Automatic &&
                       (unsupported(kWindowsFeature) || unsupported(kPreferencesWindowFeature)));

    auto state = std::make_shared<SettingsState>();
    state->groups = std::move(installed);
    state->about = std::move(preferences.about_content);
    state->title = preferences.title ? std::move(*preferences.title) : default_title();
    qel_reactive::with_owner(qel_reactive::root_owner(), [&] {
        state->selected_group = qel_reactive::Signal<std::string>(std::string());
        state->path =
            qel_reactive::Signal<std::vector<std::optional<std::string>>>(std::vector<std::optional<std::string>>());
    });
    state->own_window = own_window;
    thread_state().state = state;

    // The registered builders hold the state weakly: a later install replaces them.
    std::weak_ptr<SettingsState> weak = state;
    if (!(own_window && unsupported(kPreferencesWindowFeature))) {
        qel_spec::AppDescription spec =
            qel_core::windows::app_description().value_or(qel_spec::AppDescription::new_description());
        spec.title = nullptr;
        spec.name = qel_pieces::text_get_untracked(state->title);
        spec.display_name = spec.name;
        if (own_window) {
            qel_core::windows::register_preferences(
                std::make_shared<const std::function<void(qel_core::NodeId)>>([weak](qel_core::NodeId parent) {
                    if (auto shown = weak.lock()) qel_pieces::build(settings_root(shown, true), parent);
                }),
                std::move(spec));
        } else {
            spec.window_size.width = preferences.window_size.width;
            spec.window_size.height = preferences.window_size.height;
            spec.fit_content_height = true;
            qel_core::windows::register_preferences(
                std::make_shared<const std::function<void(qel_core::NodeId)>>([weak](qel_core::NodeId parent) {
                    if (auto shown = weak.lock()) qel_pieces::build(settings_nav(shown), parent);
                }),
                std::move(spec));
        }
        register_preferences_command();
    }

    if (state->about) {
        bool custom = static_cast<bool>(state->about->custom);
        // Without windows of the backend's own, the About window brings its own navigation.
        const bool with_navigation = unsupported(kWindowsFeature);
        qel_core::windows::register_about(
            std::make_shared<const std::function<void()>>([weak, custom, with_navigation] {
                std::shared_ptr<SettingsState> shown = weak.lock();
                if (!shown) return;
                if (!custom && g_about_presenter != nullptr && g_about_presenter(*shown)) return;
                open_about_window(shown, with_navigation);
            }));
        register_about_command();
    }
    qel_core::menu::refresh_app_menus();

    register_stacks(state);
    return state;
}

bool open() {
    std::shared_ptr<SettingsState> state = installed_state();
    if (!state) {
        QEL_LOG_WARN(kLogTarget, "qel-piece-settings: open() before Preferences::install()");
        return false;
    }
    if (state->uses_own_window()) {
        if (!qel_core::nav::navigate("settings")) open_preferences_window(state);
        return true;
    }
    return qel_core::windows::open_preferences();
}

bool open_path(std::string_view path) {
    std::shared_ptr<SettingsState> state = installed_state();
    if (!state) return false;
    std::string segment(path.substr(0, path.find('/')));
    if (segment == "about") return qel_core::windows::open_about();
    if (state->visible_group(segment) == nullptr) return false;
    if (state->uses_own_window()) {
        std::optional<std::string> route = qel_core::nav::current_route();
        bool result = (route && (*route == "settings" || route->starts_with("settings/"))) ? true : open();
        state->path.set({segment});
        return result;
    }
    if (state->selected_group.get_untracked() != segment) state->selected_group.set(segment);
    // A preferences window that shows the settings root follows the path, not the selected group.
    if (state->own_window) state->path.set({segment});
    return qel_core::windows::open_preferences();
}

void open_preferences_window(const std::shared_ptr<SettingsState>& state) {
    if (std::optional<qel_core::NodeId> existing = qel_core::windows::find_window("qel.preferences")) {
        qel_core::windows::activate_window(*existing);
        return;
    }
    state->path.set({});
    // Titled with the settings' title as it reads now, at the framework's window size.
    auto content = std::make_shared<const std::function<void(qel_core::NodeId)>>(
        [state](qel_core::NodeId parent) { qel_pieces::build(settings_root(state, true), parent); });
    (void)qel_core::windows::open_keyed_window(
        window_spec(qel_pieces::text_get_untracked(state->title), kPreferencesWidth, kPreferencesHeight, false),
        "qel.preferences", qel_core::windows::WindowKind::Settings, content);
}

void open_group_page(const std::shared_ptr<SettingsState>& state, const std::string& name, PieceBuilder builder) {
    thread_state().pages[name] = builder;
    if (g_subpage_pusher != nullptr && !state->uses_own_window() && g_subpage_pusher(name, builder)) return;
    if (!state->uses_own_window()) {
        // A settings window of its own, titled with the page's name, shortened to the page.
        auto content =
            std::make_shared<const std::function<void(qel_core::NodeId)>>([builder](qel_core::NodeId parent) {
                if (builder) qel_pieces::build((*builder)(), parent);
            });
        (void)qel_core::windows::open_keyed_window(window_spec(name, kGroupPageWidth, kGroupPageHeight, true),
                                                   "qel.settings." + name, qel_core::windows::WindowKind::Settings,
                                                   content);
        return;
    }
    std::vector<std::optional<std::string>> path = state->path.get_untracked();
    path.push_back("page:" + name);
    state->path.set(std::move(path));
}

PieceBuilder page_builder(std::string_view name) {
    auto& pages = thread_state().pages;
    auto found = pages.find(name);
    return found == pages.end() ? nullptr : found->second;
}

bool route_handler(const std::string& segment) {
    if (segment == "about") return qel_core::windows::open_about();
    if (segment == "settings") return qel_core::windows::open_preferences();
    std::shared_ptr<SettingsState> state = installed_state();
    if (state && state->visible_group(segment) != nullptr) return open_path(segment);
    return false;
}

bool claim_settings(const std::string& route) { return route == "settings" && qel_core::windows::open_preferences(); }

bool claim_group(const std::string& route) {
    std::shared_ptr<SettingsState> state = installed_state();
    if (state && state->visible_group(route) != nullptr) return open_path(route);
    return false;
}

std::optional<std::string> version_text(const About& about) {
    std::optional<std::string> version = about.version;
    if (!version) {
        if (std::optional<qel_spec::AppDescription> description = qel_core::windows::app_description()) {
            version = description->version;
        }
    }
    if (!version) return std::nullopt;
    std::string text = qel_reactive::untrack([&] {
        return qel_localization::format_app(qel_localization::locale_signal().get_untracked(), "qel_about_version",
                                            {{"version", *version}});
    });
    if (about.build && !about.build->empty()) text += " (" + *about.build + ")";
    return text;
}

void set_subpage_pusher(SubpagePusher pusher) { g_subpage_pusher = pusher; }
void set_about_presenter(AboutPresenter presenter) { g_about_presenter = presenter; }

}  // namespace qel_piece_settings
