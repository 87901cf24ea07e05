// The native About window: the app's About content shown by libadwaita's own About window, for
// apps whose About has no page of its own. (libadwaita 1.2 has AdwAboutWindow, not the dialog of
// later versions; it is made transient for the chosen parent window.)

#include <adwaita.h>

#include <string>
#include <vector>

#include "qel_core/windows/windows.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_piece_settings/gtk.hpp"
#include "qel_piece_settings/model.hpp"
#include "qel_piece_settings/state.hpp"
#include "qel_pieces/text.hpp"
#include "qel_toolkit_gtk/a11y.hpp"
#include "qel_toolkit_gtk/env.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/windows.hpp"

namespace qel_piece_settings::gtk {

std::vector<GtkWindow*> visible_windows(GListModel* toplevels) {
    std::vector<GtkWindow*> shown;
    for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
        // The list model hands out a reference; the toplevel list keeps the window alive after it.
        qel::ObjectRef item = qel::ObjectRef::adopt(g_list_model_get_item(toplevels, i));
        auto* window = item.as<GtkWindow>();
        if (gtk_widget_get_visible(GTK_WIDGET(window))) shown.push_back(window);
    }
    return shown;
}

namespace {

// The parent the About window is presented on: the first active visible window, else the first
// visible one; a hidden window would leave the dialog where nobody sees it.
GtkWindow* about_parent_window() {
    std::vector<GtkWindow*> shown = visible_windows(gtk_window_get_toplevels());
    for (GtkWindow* window : shown) {
        if (gtk_window_is_active(window)) return window;
    }
    return shown.empty() ? nullptr : shown.front();
}

bool present_installed_about(const SettingsState& state) {
    if (!gtk_is_initialized() || !state.about) return false;
    present_about_dialog(state);
    return true;
}

struct InstallAboutPresenter {
    InstallAboutPresenter() { set_about_presenter(&present_installed_about); }
} g_install_about_presenter;

}  // namespace

std::vector<std::string> acknowledgement_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        constexpr std::string_view kBlank = " \t\r\f\v";
        std::size_t first = line.find_first_not_of(kBlank);
        if (first != std::string_view::npos) {
            lines.emplace_back(line.substr(first, line.find_last_not_of(kBlank) - first + 1));
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

GtkWidget* build_about_window(const SettingsState& state) {
    if (!state.about) return nullptr;
    const About& about = *state.about;
    GtkWidget* window = adw_about_window_new();
    auto* about_window = ADW_ABOUT_WINDOW(window);
    std::string name = about.name ? qel_pieces::text_get_untracked(*about.name) : std::string("Quindle");
    adw_about_window_set_application_name(about_window, name.c_str());

    std::optional<std::string> version = about.version;
    if (!version) {
        if (std::optional<qel_spec::AppDescription> description = qel_core::windows::app_description()) {
            version = description->version;
        }
    }
    if (version) {
        std::string shown = *version;
        if (about.build && !about.build->empty()) shown += " (" + *about.build + ")";
        adw_about_window_set_version(about_window, shown.c_str());
    }
    if (about.tagline) {
        adw_about_window_set_comments(about_window, qel_pieces::text_get_untracked(*about.tagline).c_str());
    }
    if (about.copyright) {
        adw_about_window_set_copyright(about_window, qel_pieces::text_get_untracked(*about.copyright).c_str());
    }
    std::optional<std::string> icon = qel_toolkit_gtk::env_var("QEL_ICON_NAME");
    if ((!icon || icon->empty()) && about.icon) icon = about.icon;
    if (icon && !icon->empty()) adw_about_window_set_application_icon(about_window, icon->c_str());

    // A link titled like the website label is the website, shown once at the top.
    const std::string website = qel_localization::tr("qel_about_website");
    for (const AboutLink& link : about.links) {
        std::string title = qel_pieces::text_get_untracked(link.title);
        if (title == website) {
            adw_about_window_set_website(about_window, link.address.c_str());
        } else {
            adw_about_window_add_link(about_window, title.c_str(), link.address.c_str());
        }
    }
    if (about.privacy) {
        adw_about_window_add_link(about_window, qel_localization::tr("qel_about_privacy").c_str(),
                                  about.privacy->c_str());
    }
    if (about.acknowledgements) {
        std::vector<std::string> people =
            acknowledgement_lines(qel_pieces::text_get_untracked(*about.acknowledgements));
        if (!people.empty()) {
            std::vector<const char*> names;
            for (const std::string& person : people) names.push_back(person.c_str());
            names.push_back(nullptr);
            adw_about_window_add_acknowledgement_section(
                about_window, qel_localization::tr("qel_about_acknowledgements").c_str(), names.data());
        }
    }
    if (about.licences) {
        adw_about_window_add_legal_section(about_window, qel_localization::tr("qel_about_licenses").c_str(), nullptr,
                                           GTK_LICENSE_CUSTOM, qel_pieces::text_get_untracked(*about.licences).c_str());
    }
    // The window's own buttons that show only an icon come without accessible names.
    qel_toolkit_gtk::name_unnamed_parts(window);
    return window;
}

void present_about_dialog(const SettingsState& state) {
    if (!state.about) return;
    GtkWindow* parent = about_parent_window();
    GtkWidget* window = build_about_window(state);
    qel_toolkit_gtk::shell::attach_to_parent(GTK_WINDOW(window), parent);
    gtk_window_present(GTK_WINDOW(window));
}

}  // namespace qel_piece_settings::gtk
