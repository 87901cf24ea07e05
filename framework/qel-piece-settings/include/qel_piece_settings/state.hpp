#pragma once
// The installed settings surface of the UI thread, the per-thread records of the piece, and the
// operations that open the settings and About: `Preferences::install` merges the app's groups with
// the providers' groups, keeps the result in the thread's `SettingsThreadState`, and registers the
// preferences window, the About opener, their menu commands and the navigation stacks.

#include "qel_piece_settings/model.hpp"
#include "qel_reactive/signal.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel_piece_settings {

class SettingsState {
public:
    std::vector<SettingsGroup> groups;
    std::optional<About> about;
    Text title;
    // Id of the group the native settings content shows.
    qel_reactive::Signal<std::string> selected_group;
    // Navigation path of the own settings window: a group id, "page:<name>" or none for About.
    qel_reactive::Signal<std::vector<std::optional<std::string>>> path;
    bool own_window = false;

    // True when the own-window flag is set and the backend cannot show a preferences window.
    bool uses_own_window() const;
    // The first group with that id whose visible predicate is absent or answers true.
    const SettingsGroup* visible_group(std::string_view id) const;
};

// The piece's own per-thread record.
struct SettingsThreadState {
    std::vector<const SettingsProvider*> providers;
    std::shared_ptr<SettingsState> state;
    std::optional<std::string> startup_locale;
    std::map<std::string, PieceBuilder, std::less<>> pages;
    bool overrides_applied = false;
    bool commands_registered_preferences = false;
    bool commands_registered_about = false;
};
SettingsThreadState& thread_state();

// The installed state, copied out; none before `Preferences::install`.
std::shared_ptr<SettingsState> installed_state();
// Adds a provider on this thread; install considers it after the PROVIDERS table.
void add_provider(const SettingsProvider& provider);

// Keeps, in order, the providers whose id is not excluded and whose enabled answers true; enabled
// is not called for an excluded provider.
void retain_providers(std::vector<const SettingsProvider*>& providers, const std::vector<std::string_view>& excluded);

std::shared_ptr<SettingsState> install(Preferences preferences);

// Shows the settings; false when nothing was opened (also before install, with a warning).
bool open();
// Shows the destination named by the first segment of the path ("about" or a visible group id).
bool open_path(std::string_view path);
void open_preferences_window(const std::shared_ptr<SettingsState>& state);
// Stores the builder under the name and shows the page.
void open_group_page(const std::shared_ptr<SettingsState>& state, const std::string& name, PieceBuilder builder);
// The builder stored under a page name, or null.
PieceBuilder page_builder(std::string_view name);

// The navigation stack callbacks install registers.
bool route_handler(const std::string& segment);
bool claim_settings(const std::string& route);
bool claim_group(const std::string& route);

// The version line of the About page: the localised version, then " (<build>)" when there is a
// build; none without any version.
std::optional<std::string> version_text(const About& about);

// A hook the GTK side fills: pushes a named page onto the preferences dialog shown now. Answers
// false when no dialog can take it.
using SubpagePusher = bool (*)(const std::string& name, const PieceBuilder& builder);
void set_subpage_pusher(SubpagePusher pusher);

// A hook the GTK side fills: presents the native About window for the installed About.
using AboutPresenter = bool (*)(const SettingsState& state);
void set_about_presenter(AboutPresenter presenter);

}  // namespace qel_piece_settings
