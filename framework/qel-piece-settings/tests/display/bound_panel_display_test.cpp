// The settings panel on the real element tree: the GTK backend creates the panel, slot and control
// widgets from the tree's elements, the slots' widgets move into their rows, and a switch the user
// flips in the preferences window changes the typed preference and the store file, and a slider
// it moves changes its row's value.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "qel/testing/scoped_env.hpp"
#include "qel/testing/temp_dir.hpp"
#include "qel_bound_tree/bound_tree.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/tree/functions.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_part_preferences/typed.hpp"
#include "qel_piece_settings/content.hpp"
#include "qel_piece_settings/gtk.hpp"
#include "qel_piece_settings/panel.hpp"
#include "qel_piece_settings/row.hpp"
#include "qel_piece_settings/slots.hpp"
#include "qel_piece_settings/state.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_test/main_loop.hpp"
#include "qel_test/post_queue.hpp"
#include "qel_core/layout/layout.hpp"
#include "qel_toolkit_gtk/controls.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/textarea.hpp"
#include "qel_toolkit_gtk/registries.hpp"
#include "qel_toolkit_gtk/widgets.hpp"
#include "qel_toolkit_gtk/windows.hpp"
#include "settings_display_support.hpp"

namespace qel_piece_settings {
namespace {

using qel_core::NodeId;

bool bound_hints_default() { return false; }
const qel_part_preferences::TypedPreference<bool> kBoundHints{"bound.hints", &bound_hints_default, std::nullopt};

using display_support::find_widget_of_type;
using qel_test::wait_until;

// A bound tree installed on a root of its own, 500 × 400, and taken down again with what the main
// loop still holds for it when the test ends.
struct InstalledTree {
    qel::ObjectRef root_view = qel::ObjectRef::retain(qel_toolkit_gtk::new_qel_fixed());
    qel_core::tree::BoundTree& tree =
        qel_core::tree::BoundTree::install(qel_toolkit_gtk::build_renderer_registry(), root_view, 500, 400);
    NodeId root = *tree.root_node();

    InstalledTree() = default;
    InstalledTree(const InstalledTree&) = delete;
    InstalledTree& operator=(const InstalledTree&) = delete;
    ~InstalledTree() {
        qel_core::tree::install(nullptr);
        EXPECT_TRUE(qel_test::wait_for_idle());
    }
};

// The backend's events go to the tree, and the window of the root is shown as the preferences
// dialog; the test clears the sink and the shell windows when it ends.
void show_as_preferences_window(NodeId root) {
    qel_toolkit_gtk::set_event_sink([](std::uint64_t target, qel_core::NativeEvent event) {
        qel_core::tree::dispatch_event(target, std::move(event));
    });
    auto record = std::make_shared<qel_toolkit_gtk::shell::ShellWindow>();
    *record->title.borrow_mut() = "Preferences";
    record->window_key = root.to_u64();
    record->mode = qel_toolkit_gtk::shell::ShellWindowKind::Preferences;
    qel_toolkit_gtk::shell_windows().borrow_mut()->push_back(record);
}

// The settings of one group, built on the tree and laid out, with the preferences window their
// panel made presented (the test checks that it is one).
struct ShownSettingsPanel {
    std::shared_ptr<SettingsState> state;
    NodeId panel;
    GtkWidget* dialog;
};
ShownSettingsPanel show_settings_panel(qel_core::tree::BoundTree& tree, NodeId root, SettingsGroup general) {
    std::shared_ptr<SettingsState> state = Preferences{}.group(std::move(general)).install();
    qel_pieces::build(settings_nav(state), root);
    tree.run_layout();
    NodeId panel = *qel_core::tree::first_child(root);
    GtkWidget* dialog = gtk::panel_shell(static_cast<GtkWidget*>(tree.view_of(panel)));
    if (ADW_IS_PREFERENCES_WINDOW(dialog)) gtk_window_present(GTK_WINDOW(dialog));
    return {std::move(state), panel, dialog};
}

TEST(SettingsOnTheBoundTree, ControlsMovedIntoTheirRowsWriteTheRowsValuesAndASlotRowFollowsItsHostsWidth) {
    ASSERT_TRUE(gtk_init_check());
    adw_init();
    qel::testing::TempDir dir;
    qel::testing::ScopedEnv env;
    env.set("QEL_PREFS_DIR", dir.path().string());
    qel_part_preferences::typed::set_backend(nullptr);
    qel_localization::set_locale("en");
    qel_test::PostQueue& posted = qel_test::PostQueue::get();

    InstalledTree bound;
    qel_core::tree::BoundTree& tree = bound.tree;
    NodeId root = bound.root;

    // The window the panel is built in is shown as a preferences dialog.
    show_as_preferences_window(root);

    PieceBuilder extra = std::make_shared<const std::function<BoxedPiece()>>([] {
        return qel_pieces::make_piece([](const NodeId& parent) {
            return qel_pieces::leaves::mount_label(qel_pieces::leaves::Label(Text(std::string("Extra"))), parent);
        });
    });
    qel_reactive::Signal<double> volume(0.5);
    SettingsGroup general("general", Text(std::string("General")));
    general = std::move(general)
                  .row(toggle(Text(std::string("Hints")), kBoundHints))
                  .row(slider(Text(std::string("Volume")), 0, 1, volume))
                  .row(slot_row(Text(std::string("Extra")), extra).with_element_id(ElementId("extra_slot")));

    auto [state, panel, dialog] = show_settings_panel(tree, root, std::move(general));
    ASSERT_TRUE(ADW_IS_PREFERENCES_WINDOW(dialog));

    // The switch left the panel's own widget for the suffix of its row in the dialog.
    GtkWidget* hints_switch = find_widget_of_type(dialog, GTK_TYPE_SWITCH);
    ASSERT_NE(hints_switch, nullptr);
    GtkWidget* hints_row = gtk_widget_get_ancestor(hints_switch, ADW_TYPE_ACTION_ROW);
    ASSERT_NE(hints_row, nullptr);
    EXPECT_STREQ(adw_preferences_row_get_title(ADW_PREFERENCES_ROW(hints_row)), "Hints");
    ASSERT_TRUE(wait_until("the switch mapped", [&] { return gtk_widget_get_mapped(hints_switch); }));

    // The user flips it: the typed preference and the store file follow.
    // (The switch may animate before it takes its new state.)
    gtk_widget_activate(hints_switch);
    ASSERT_TRUE(wait_until("the switch on", [&] { return gtk_switch_get_active(GTK_SWITCH(hints_switch)); }));
    qel_reactive::flush_now();
    posted.run();
    EXPECT_TRUE(kBoundHints.signal().get_untracked());
    std::optional<std::filesystem::path> store = qel_part_preferences::file::store_path();
    ASSERT_TRUE(store);
    qel_part_preferences::flush();  // the store's writer has the change in the file
    EXPECT_THAT(display_support::read_text_file(*store), ::testing::HasSubstr("bound.hints=true"));

    // The user moves the slider in its row: the row's value follows.
    GtkWidget* scale = find_widget_of_type(dialog, GTK_TYPE_SCALE);
    ASSERT_NE(scale, nullptr);
    EXPECT_STREQ(
        adw_preferences_row_get_title(ADW_PREFERENCES_ROW(gtk_widget_get_ancestor(scale, ADW_TYPE_ACTION_ROW))),
        "Volume");
    gtk_range_set_value(GTK_RANGE(scale), 0.75);
    qel_reactive::flush_now();
    EXPECT_DOUBLE_EQ(volume.get_untracked(), 0.75);

    // The slot row's content sits in a slot host, and the slot is laid out at the host's width.
    std::optional<NodeId> slot = qel_core::tree::find_by_id("extra_slot");
    ASSERT_TRUE(slot);
    auto* slot_widget = static_cast<GtkWidget*>(tree.view_of(*slot));
    qel::ObjectRef slot_held = qel::ObjectRef::retain(slot_widget);
    GtkWidget* host = gtk_widget_get_parent(slot_widget);
    ASSERT_TRUE(gtk::is_slot_host(host));
    EXPECT_TRUE(wait_until("the slot laid out at its host's width", [&] {
        qel_reactive::flush_now();
        tree.run_layout();
        auto frame = qel_core::tree::element_frame(*slot);
        return gtk_widget_get_width(host) > 0 && frame && frame->width == gtk_widget_get_width(host);
    }));

    // Taking the panel down takes the slot widgets out of the rows they were moved into.
    qel_core::tree::remove_from_parent(panel);
    tree.run_layout();
    EXPECT_EQ(gtk_widget_get_parent(slot_widget), nullptr);
    EXPECT_EQ(find_widget_of_type(dialog, GTK_TYPE_SWITCH), nullptr);

    qel_toolkit_gtk::set_event_sink(nullptr);
    gtk_window_destroy(GTK_WINDOW(dialog));
    qel_toolkit_gtk::shell_windows().borrow_mut()->clear();
}

TEST(SettingsOnTheBoundTree, ADestructiveActionRowsButtonHasTheDestructiveStyle) {
    ASSERT_TRUE(gtk_init_check());
    adw_init();
    InstalledTree bound;
    qel_core::tree::BoundTree& tree = bound.tree;
    NodeId root = bound.root;
    auto state = std::make_shared<SettingsState>();
    auto nothing = [] {};
    NodeId plain = qel_pieces::build(row_piece(state, action(Text(std::string("Sync")), nothing)), root);
    NodeId destructive =
        qel_pieces::build(row_piece(state, action(Text(std::string("Erase")), nothing).destructive()), root);
    tree.run_layout();
    for (auto [node, styled] : {std::pair{plain, false}, std::pair{destructive, true}}) {
        // The row piece of an action is the button itself: no node stands between.
        auto* widget = static_cast<GtkWidget*>(tree.view_of(node));
        GtkWidget* button = find_widget_of_type(widget, GTK_TYPE_BUTTON);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(gtk_widget_has_css_class(button, "destructive-action"), styled);
    }
}

// Every element whose props lead with a text reads back as that text, the ones outside the shared
// pieces included: a settings row its title, a text area what it holds, a colour row its title.
// Each follows a change of that text (a row retitled when the language changes), and a change of
// anything else leaves it.
TEST(SettingsOnTheBoundTree, ElementsLedByATextReadBackAsThatText) {
    ASSERT_TRUE(gtk_init_check());
    adw_init();
    InstalledTree bound;
    qel_core::tree::BoundTree& tree = bound.tree;
    NodeId root = bound.root;
    auto made = [&](const char* kind, qel_core::AnyValue props) {
        NodeId node = tree.create_element(kind, std::move(props), std::make_shared<qel_core::layout::LeafLayout>(), {},
                                          true, false, qel_reactive::current_owner(), {});
        tree.append_child(root, node);
        return node;
    };
    qel_toolkit_gtk::textarea::TextAreaProps area;
    area.text = "Dear diary";
    qel_toolkit_gtk::controls::ColorProps colour;
    colour.title = "Accent";
    const struct {
        NodeId node;
        const char* text;
    } read[] = {
        {made(kRowKind, qel_core::AnyValue(RowProps{"Volume", "Loud", next_settings_id(), std::nullopt, 0, 0, 1})),
         "Volume"},
        {made("qel.text_area", qel_core::AnyValue(area)), "Dear diary"},
        {made("qel.piece.colorpicker", qel_core::AnyValue(colour)), "Accent"},
    };
    auto text_of = [&](NodeId node) {
        std::optional<qel_core::tree::NativeSnapshot> snapshot = tree.native_snapshot(node);
        return snapshot ? snapshot->text : std::optional<std::string>("(no snapshot)");
    };
    for (const auto& each : read) EXPECT_EQ(text_of(each.node), std::optional<std::string>(each.text));

    const NodeId row = read[0].node;
    const NodeId text_area = read[1].node;
    const NodeId colour_row = read[2].node;
    qel_toolkit_gtk::controls::ColorProps recoloured = colour;
    recoloured.title = "Akzent";
    recoloured.red = 1;
    const struct {
        NodeId node;
        qel_core::AnyValue change;
        const char* text;
    } changes[] = {
        {row, qel_core::AnyValue(RowMessage{RowMessage::Kind::Title, true, "Lautstärke"}), "Lautstärke"},
        {row, qel_core::AnyValue(RowMessage{RowMessage::Kind::Subtitle, true, "Laut"}), "Lautstärke"},
        {row, qel_core::AnyValue(RowMessage{RowMessage::Kind::Sensitive, false, {}}), "Lautstärke"},
        {text_area, qel_core::AnyValue(qel_core::tree::TextAreaTextUpdate{"Liebes Tagebuch"}), "Liebes Tagebuch"},
        {colour_row, qel_core::AnyValue(recoloured), "Akzent"},
        {colour_row, qel_core::AnyValue(qel_toolkit_gtk::controls::ColorValue{0, 1, 0, 1}), "Akzent"},
    };
    for (const auto& each : changes) {
        tree.update_props(each.node, each.change, false);
        EXPECT_EQ(text_of(each.node), std::optional<std::string>(each.text)) << each.text;
    }
}

TEST(SettingsOnTheBoundTree, ANavigationRowPushesASubpageWhoseContentGoesWhenItCloses) {
    ASSERT_TRUE(gtk_init_check());
    adw_init();
    qel_localization::set_locale("en");
    InstalledTree bound;
    qel_core::tree::BoundTree& tree = bound.tree;
    NodeId root = bound.root;
    show_as_preferences_window(root);

    auto built = std::make_shared<int>(0);
    PieceBuilder more = std::make_shared<const std::function<BoxedPiece()>>([built] {
        ++*built;
        return qel_pieces::make_piece([](const NodeId& parent) {
            NodeId label =
                qel_pieces::leaves::mount_label(qel_pieces::leaves::Label(Text(std::string("Details"))), parent);
            qel_core::tree::set_element_id(label, "more_label");
            return label;
        });
    });
    SettingsGroup general("general", Text(std::string("General")));
    general = std::move(general).row(navigation(Text(std::string("More")), more));
    auto [state, panel, dialog] = show_settings_panel(tree, root, std::move(general));
    ASSERT_TRUE(ADW_IS_PREFERENCES_WINDOW(dialog));

    GtkWidget* more_row = find_widget_of_type(dialog, ADW_TYPE_ACTION_ROW);
    ASSERT_NE(more_row, nullptr);
    g_signal_emit_by_name(more_row, "activated");
    EXPECT_EQ(*built, 1);
    std::optional<NodeId> label = qel_core::tree::find_by_id("more_label");
    ASSERT_TRUE(label);
    auto* label_widget = static_cast<GtkWidget*>(tree.view_of(*label));
    EXPECT_TRUE(gtk::is_slot_host(gtk_widget_get_parent(gtk_widget_get_parent(label_widget))));
    EXPECT_EQ(GTK_WIDGET(gtk_widget_get_root(label_widget)), dialog);

    adw_preferences_window_close_subpage(ADW_PREFERENCES_WINDOW(dialog));
    EXPECT_TRUE(wait_until("the subpage's label taken down", [&] {
        tree.run_layout();
        return !qel_core::tree::find_by_id("more_label");
    }));

    qel_toolkit_gtk::set_event_sink(nullptr);
    qel_core::tree::remove_from_parent(panel);
    tree.run_layout();
    gtk_window_destroy(GTK_WINDOW(dialog));
    qel_toolkit_gtk::shell_windows().borrow_mut()->clear();
}

}  // namespace
}  // namespace qel_piece_settings
