// The project's group in the real settings window: the settings gather it from the PROVIDERS
// table, the GTK renderer builds the preferences window, and the group's page shows the about and
// support rows followed by the news and the apps of the feed shipped with the app (an automated
// run sees only that copy). The element tree is the recording tree; every update it receives for
// the panel element is applied to the panel's real widget.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "qel/gobject_ref.hpp"
#include "qel/testing/scoped_env.hpp"
#include "qel/testing/temp_dir.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_part_preferences/typed.hpp"
#include "qel_piece_settings/content.hpp"
#include "qel_piece_settings/gtk.hpp"
#include "qel_piece_settings/panel.hpp"
#include "qel_piece_settings/state.hpp"
#include "qel_test/main_loop.hpp"
#include "qel_test/post_queue.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/registries.hpp"
#include "qel_toolkit_gtk/windows.hpp"

namespace qel_piece_tollivar {
namespace {

using qel_core::NodeId;

struct GroupMirrorTree : qel_test::RecordingTree {
    std::map<NodeId, GtkWidget*> widgets;
    qel_toolkit_gtk::GtkToolkit toolkit;
    // Updates sent while the panel's widget did not exist yet, applied once it does.
    std::vector<std::pair<NodeId, qel_core::AnyValue>> early;
    void update_props(NodeId element, qel_core::AnyValue update, bool needs_layout) override {
        auto found = widgets.find(element);
        if (found != widgets.end()) {
            qel_piece_settings::gtk::panel_update(toolkit, found->second, update);
        } else {
            early.emplace_back(element, update);
        }
        RecordingTree::update_props(element, std::move(update), needs_layout);
    }
};

// The titles of the preference groups and rows under `widget`, in widget order.
void collect_titles(GtkWidget* widget, std::vector<std::string>& out) {
    if (ADW_IS_PREFERENCES_GROUP(widget)) {
        const char* title = adw_preferences_group_get_title(ADW_PREFERENCES_GROUP(widget));
        if (title != nullptr && *title != '\0') out.push_back(std::string("# ") + title);
    } else if (ADW_IS_PREFERENCES_ROW(widget)) {
        const char* title = adw_preferences_row_get_title(ADW_PREFERENCES_ROW(widget));
        if (title != nullptr) out.push_back(title);
    }
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        collect_titles(child, out);
    }
}

class ProjectGroupDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gtk_init_check());
        adw_init();
    }
};

TEST_F(ProjectGroupDisplay, TheGroupPageShowsNewsAndAppsFromTheShippedFeed) {
    qel::testing::TempDir dir;
    qel::testing::ScopedEnv env;
    env.set("QEL_PREFS_DIR", dir.path().string());
    env.set("QEL_SCRIPT", "1");
    env.set("QEL_APP_ID", "org.tollivar.Quindle");
    env.set("QEL_ASSET_ROOT", QEL_TOLLIVAR_ASSETS);
    env.unset("QEL_LOCALE");
    qel_part_preferences::typed::set_backend(nullptr);
    qel_localization::set_locale("en");
    qel_test::PostQueue::get();

    auto& tree = qel_test::RecordingTree::install_as<GroupMirrorTree>();
    tree.support_table[40] = tree.support_table[41] = tree.support_table[53] = qel_core::tree::Support::Native;
    NodeId root = tree.make_root();
    qel_toolkit_gtk::set_event_sink(
        [&tree](std::uint64_t target, qel_core::NativeEvent event) { tree.dispatch(NodeId::from_u64(target), event); });

    std::shared_ptr<qel_piece_settings::SettingsState> state = qel_piece_settings::Preferences{}.install();
    ASSERT_NE(state->visible_group("tollivar"), nullptr);

    auto record = std::make_shared<qel_toolkit_gtk::shell::ShellWindow>();
    *record->title.borrow_mut() = "Preferences";
    record->window_key = root.to_u64();
    record->mode = qel_toolkit_gtk::shell::ShellWindowKind::Preferences;
    qel_toolkit_gtk::shell_windows().borrow_mut()->push_back(record);

    qel_pieces::build(qel_piece_settings::settings_nav(state), root);
    NodeId panel = *tree.first_of_kind(qel_piece_settings::kPanelKind);
    qel::ObjectRef panel_widget = qel::ObjectRef::adopt(
        qel_piece_settings::gtk::panel_create(tree.toolkit, tree.at(panel).props, panel.to_u64()));
    GtkWidget* fixed = panel_widget.as<GtkWidget>();
    tree.widgets[panel] = fixed;
    // The slot elements' widgets, as the backend makes them: put into the panel's widget, then moved
    // to their rows.
    std::map<NodeId, GtkWidget*> slot_widgets;
    auto make_slot_widgets = [&] {
        for (NodeId child : tree.children_of(panel)) {
            if (slot_widgets.contains(child)) continue;
            GtkWidget* slot = qel_piece_settings::gtk::slot_create(tree.toolkit, tree.at(child).props, child.to_u64());
            gtk_fixed_put(GTK_FIXED(fixed), slot, 0, 0);
            slot_widgets[child] = slot;
        }
        qel_piece_settings::gtk::adopt_pending_slots(fixed);
    };
    make_slot_widgets();
    for (auto& [element, update] : std::exchange(tree.early, {})) {
        if (element == panel) qel_piece_settings::gtk::panel_update(tree.toolkit, fixed, update);
    }
    make_slot_widgets();
    GtkWidget* window = qel_piece_settings::gtk::panel_shell(fixed);
    gtk_window_present(GTK_WINDOW(window));
    ASSERT_TRUE(qel_test::wait_until("the preferences window mapped", [&] { return gtk_widget_get_mapped(window); }));

    // The group is the one the native content shows, so its page was built with the feed's
    // sections already.
    EXPECT_EQ(state->selected_group.get_untracked(), "tollivar");
    GtkWidget* page = qel_piece_settings::gtk::panel_page(fixed, "tollivar");
    ASSERT_NE(page, nullptr);
    std::vector<std::string> titles;
    collect_titles(page, titles);
    EXPECT_THAT(titles, ::testing::IsSupersetOf({"# About the Tollivar", "Tollivar website", "# Support the Tollivar",
                                                 "Donate", "# News", "Welcome to the Tollivar", "# More Tollivar apps",
                                                 "Fernbook", "All Tollivar apps"}));
    // The running app is not offered to itself.
    EXPECT_THAT(titles, ::testing::Not(::testing::Contains("Quindle")));

    qel_toolkit_gtk::set_event_sink(nullptr);
    qel_piece_settings::gtk::panel_unmount(tree.toolkit, fixed);
    for (auto& [node, slot] : slot_widgets) qel_piece_settings::gtk::slot_unmount(tree.toolkit, slot);
    gtk_window_destroy(GTK_WINDOW(window));
    qel_toolkit_gtk::shell_windows().borrow_mut()->clear();
}

}  // namespace
}  // namespace qel_piece_tollivar
