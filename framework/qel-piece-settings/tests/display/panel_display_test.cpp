// The settings panel on a real display: a small app installs its settings, the panel's widgets
// are made by the GTK renderer inside the preferences window, and the user's actions on the native
// rows travel back through the core to the settings model. The element tree is the recording tree;
// every update it receives for the panel element is applied to the panel's real widget.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>

#include "qel/gobject_ref.hpp"
#include "qel/panic.hpp"
#include "qel/testing/scoped_env.hpp"
#include "qel/testing/temp_dir.hpp"
#include "qel_core/present/present.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_part_preferences/typed.hpp"
#include "qel_piece_settings/content.hpp"
#include "qel_piece_settings/gtk.hpp"
#include "qel_piece_settings/language.hpp"
#include "qel_piece_settings/panel.hpp"
#include "qel_piece_settings/row.hpp"
#include "qel_piece_settings/state.hpp"
#include "qel_reactive/poster.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_test/main_loop.hpp"
#include "qel_test/post_queue.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/registries.hpp"
#include "qel_toolkit_gtk/windows.hpp"
#include "settings_display_support.hpp"

namespace qel_piece_settings {
namespace {

using qel_core::NodeId;
using qel_test::wait_until;

// A recording tree that also hands every update of a panel element to the panel's widget.
struct PanelMirrorTree : qel_test::RecordingTree {
    std::map<NodeId, GtkWidget*> widgets;
    qel_toolkit_gtk::GtkToolkit toolkit;
    void update_props(NodeId element, qel_core::AnyValue update, bool needs_layout) override {
        auto found = widgets.find(element);
        if (found != widgets.end()) gtk::panel_update(toolkit, found->second, update);
        RecordingTree::update_props(element, std::move(update), needs_layout);
    }
};

bool hints_default() { return false; }
const qel_part_preferences::TypedPreference<bool> kHintsPreference{"display.hints", &hints_default, std::nullopt};

class SettingsPanelDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gtk_init_check());
        adw_init();
    }
};

TEST_F(SettingsPanelDisplay, ASmallAppFlipsPicksAndConfirmsInThePreferencesWindow) {
    qel::testing::TempDir dir;
    qel::testing::ScopedEnv env;
    env.set("QEL_PREFS_DIR", dir.path().string());
    env.unset("QEL_LOCALE");
    env.unset("QEL_THEME");
    qel_part_preferences::typed::set_backend(nullptr);
    qel_localization::set_locale("en");
    qel_test::PostQueue::get();
    ASSERT_TRUE(qel_core::present::set_dialog_mode(qel_core::present::DialogMode::Scripted));

    auto& tree = qel_test::RecordingTree::install_as<PanelMirrorTree>();
    tree.support_table[40] = tree.support_table[41] = tree.support_table[53] = qel_core::tree::Support::Native;
    NodeId root = tree.make_root();
    qel_toolkit_gtk::set_event_sink(
        [&tree](std::uint64_t target, qel_core::NativeEvent event) { tree.dispatch(NodeId::from_u64(target), event); });

    // The app's settings: a toggle, the language picker, a slider and a confirmed action.
    auto resets = std::make_shared<int>(0);
    auto volume = qel_reactive::Signal<double>(0.5);
    SettingsGroup general(
        "general", qel_localization_ui::text_from_localized(qel_localization_ui::core_text("qel_settings_general")));
    general = std::move(general)
                  .row(toggle(Text(std::string("Hints")), kHintsPreference))
                  .row(language_picker(app_languages()))
                  .row(slider(Text(std::string("Volume")), 0, 1, volume))
                  .row(action(Text(std::string("Reset")), [resets] { ++*resets; })
                           .confirm(Text(std::string("Reset everything?")))
                           .destructive());
    std::shared_ptr<SettingsState> state = Preferences{}.group(std::move(general)).install();

    // The preferences window: the backend's dialog record of the window the panel is built in.
    auto record = std::make_shared<qel_toolkit_gtk::shell::ShellWindow>();
    *record->title.borrow_mut() = "Preferences";
    record->window_key = root.to_u64();
    record->mode = qel_toolkit_gtk::shell::ShellWindowKind::Preferences;
    qel_toolkit_gtk::shell_windows().borrow_mut()->push_back(record);

    qel_pieces::build(settings_nav(state), root);
    NodeId panel = *tree.first_of_kind(kPanelKind);
    qel::ObjectRef panel_widget =
        qel::ObjectRef::adopt(gtk::panel_create(tree.toolkit, tree.at(panel).props, panel.to_u64()));
    GtkWidget* fixed = panel_widget.as<GtkWidget>();
    tree.widgets[panel] = fixed;
    // The slot elements' widgets: first put into the panel's widget, then moved to their rows.
    std::vector<GtkWidget*> slot_widgets;
    for (NodeId child : tree.children_of(panel)) {
        qel::ObjectRef slot =
            qel::ObjectRef::adopt(gtk::slot_create(tree.toolkit, tree.at(child).props, child.to_u64()));
        gtk_fixed_put(GTK_FIXED(fixed), slot.as<GtkWidget>(), 0, 0);
        slot_widgets.push_back(slot.as<GtkWidget>());
    }
    gtk::adopt_pending_slots(fixed);

    GtkWidget* window = gtk::panel_shell(fixed);
    ASSERT_TRUE(ADW_IS_PREFERENCES_WINDOW(window));
    gtk_window_present(GTK_WINDOW(window));
    ASSERT_TRUE(wait_until("the preferences window mapped", [&] { return gtk_widget_get_mapped(window); }));

    const ShellProps& shell = *tree.props_as<ShellProps>(panel);
    const std::vector<PanelRow>& rows = shell.pages.at(0).groups.at(0).rows;
    GtkWidget* hints_row = gtk::panel_row_widget(fixed, rows[0].row_id);
    GtkWidget* language_row = gtk::panel_row_widget(fixed, rows[1].row_id);
    GtkWidget* reset_row = gtk::panel_row_widget(fixed, rows[3].row_id);
    ASSERT_TRUE(ADW_IS_ACTION_ROW(hints_row));
    for (GtkWidget* slot : slot_widgets) {
        GtkWidget* parent = gtk_widget_get_parent(slot);
        EXPECT_TRUE(parent != fixed && parent != nullptr);
    }
    EXPECT_TRUE(gtk_widget_is_ancestor(slot_widgets[0], hints_row));
    EXPECT_TRUE(gtk_widget_has_css_class(reset_row, "error"));

    // Flipping the toggle row: the typed preference and the store file follow.
    g_signal_emit_by_name(hints_row, "activated");
    EXPECT_TRUE(kHintsPreference.signal().get_untracked());
    std::optional<std::filesystem::path> store = qel_part_preferences::file::store_path();
    ASSERT_TRUE(store);
    qel_part_preferences::flush();  // the store's writer has the change in the file
    EXPECT_THAT(display_support::read_text_file(*store), ::testing::HasSubstr("display.hints=true"));

    // Picking a language: the window's texts change to it.
    NodeId picker = *tree.first_of_kind("qel.picker");
    tree.dispatch(picker, {qel_core::EventKind::SelectionChanged, std::uint64_t{2}});  // de
    EXPECT_TRUE(wait_until("the language row titled in German", [&] {
        return std::string_view(adw_preferences_row_get_title(ADW_PREFERENCES_ROW(language_row))) == "Sprache";
    }));
    GtkWidget* page = gtk::panel_page(fixed, "general");
    EXPECT_STREQ(adw_preferences_page_get_title(ADW_PREFERENCES_PAGE(page)), "Allgemein");
    qel_part_preferences::flush();  // the store's writer has the change in the file
    EXPECT_THAT(display_support::read_text_file(*store), ::testing::HasSubstr("qel.locale=de"));

    // Confirming the action runs its handler once; cancelling does not.
    g_signal_emit_by_name(reset_row, "activated");
    auto shown = qel_core::present::pending();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(qel_core::present::respond(shown->first, qel_core::present::Response::button(1)));
    qel_test::PostQueue::get().run();
    EXPECT_EQ(*resets, 1);
    g_signal_emit_by_name(reset_row, "activated");
    shown = qel_core::present::pending();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(qel_core::present::respond(shown->first, qel_core::present::Response::button(0)));
    qel_test::PostQueue::get().run();
    EXPECT_EQ(*resets, 1);

    // A row made insensitive through its message stays quiet.
    PanelMessage insensitive;
    insensitive.kind = PanelMessage::Kind::RowSensitive;
    insensitive.id = rows[0].row_id;
    insensitive.flag = false;
    gtk::panel_update(tree.toolkit, fixed, qel_core::AnyValue(insensitive));
    EXPECT_FALSE(gtk_widget_get_sensitive(hints_row));

    qel_toolkit_gtk::set_event_sink(nullptr);
    gtk::panel_unmount(tree.toolkit, fixed);
    for (GtkWidget* slot : slot_widgets) gtk::slot_unmount(tree.toolkit, slot);
    gtk_window_destroy(GTK_WINDOW(window));
    qel_toolkit_gtk::shell_windows().borrow_mut()->clear();
    panel_widget.reset();
    qel_localization::set_locale("en");
}

ShellProps two_pages() { return display_support::two_page_shell("sound", 12345); }

TEST_F(SettingsPanelDisplay, TheEmbeddedShellReportsOnlyTheUsersPageSwitches) {
    std::vector<std::string> selected;
    qel_toolkit_gtk::set_event_sink([&selected](std::uint64_t, qel_core::NativeEvent event) {
        if (std::optional<CustomEvent> custom = custom_event_of(event); custom && custom->name == kSelectEvent) {
            selected.push_back(custom->payload);
        }
    });
    qel_toolkit_gtk::GtkToolkit toolkit;
    qel::ObjectRef panel_widget = qel::ObjectRef::adopt(gtk::panel_create(toolkit, qel_core::AnyValue(two_pages()), 7));
    GtkWidget* fixed = panel_widget.as<GtkWidget>();
    GtkWidget* stack = gtk::panel_shell(fixed);
    ASSERT_TRUE(ADW_IS_VIEW_STACK(stack));
    EXPECT_EQ(gtk::visible_page_name(fixed), std::optional<std::string>("sound"));

    PanelMessage select;
    select.kind = PanelMessage::Kind::SelectPage;
    select.page = "general";
    gtk::panel_update(toolkit, fixed, qel_core::AnyValue(select));
    select.page = "missing";
    gtk::panel_update(toolkit, fixed, qel_core::AnyValue(select));
    EXPECT_EQ(gtk::visible_page_name(fixed), std::optional<std::string>("general"));
    EXPECT_TRUE(selected.empty());

    adw_view_stack_set_visible_child_name(ADW_VIEW_STACK(stack), "sound");
    EXPECT_THAT(selected, ::testing::ElementsAre("sound"));

    EXPECT_THROW(gtk::panel_create(toolkit, qel_core::AnyValue(SlotProps{}), 8), qel::Panic);
    EXPECT_THROW(gtk::slot_create(toolkit, qel_core::AnyValue(two_pages()), 9), qel::Panic);
    gtk::panel_update(toolkit, fixed, qel_core::AnyValue(std::string("foreign message")));

    qel_toolkit_gtk::set_event_sink(nullptr);
    gtk::panel_unmount(toolkit, fixed);
}

}  // namespace
}  // namespace qel_piece_settings

namespace qel_piece_settings {
namespace {

TEST_F(SettingsPanelDisplay, ARowElementIsAnActionRowThatReportsActivationAndFollowsItsMessages) {
    std::vector<std::uint64_t> activated;
    qel_toolkit_gtk::set_event_sink([&activated](std::uint64_t target, qel_core::NativeEvent event) {
        if (std::optional<CustomEvent> custom = custom_event_of(event); custom && custom->name == kActivateEvent) {
            activated.push_back(target);
        }
    });
    qel_toolkit_gtk::GtkToolkit toolkit;
    RowProps props{"Hints", "", next_settings_id(), "go-next-symbolic", 1, 0, 1};
    qel::ObjectRef row_widget = qel::ObjectRef::retain(gtk::row_create(toolkit, qel_core::AnyValue(props), 41));
    GtkWidget* fixed = row_widget.as<GtkWidget>();
    RowProps caption_props{"Small print", "", next_settings_id(), std::nullopt, 0, 1, 1};
    qel::ObjectRef caption_widget =
        qel::ObjectRef::retain(gtk::row_create(toolkit, qel_core::AnyValue(caption_props), 42));
    GtkWidget* caption = caption_widget.as<GtkWidget>();
    GtkWidget* window = gtk_window_new();
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_append(GTK_BOX(box), fixed);
    gtk_box_append(GTK_BOX(box), caption);
    gtk_window_set_child(GTK_WINDOW(window), box);
    gtk_window_present(GTK_WINDOW(window));
    ASSERT_TRUE(wait_until("the rows mapped", [&] { return gtk_widget_get_mapped(caption); }));

    GtkWidget* list = gtk_widget_get_first_child(fixed);
    ASSERT_TRUE(GTK_IS_LIST_BOX(list));
    GtkListBoxRow* row = gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), 0);
    EXPECT_TRUE(gtk_widget_has_css_class(GTK_WIDGET(row), "qel-settings-row"));
    g_signal_emit_by_name(list, "row-activated", row);
    EXPECT_EQ(activated, std::vector<std::uint64_t>{41});
    GtkWidget* caption_list = gtk_widget_get_first_child(caption);
    GtkListBoxRow* caption_row = gtk_list_box_get_row_at_index(GTK_LIST_BOX(caption_list), 0);
    EXPECT_TRUE(gtk_widget_has_css_class(GTK_WIDGET(caption_row), "qel-settings-caption-only"));
    g_signal_emit_by_name(caption_list, "row-activated", caption_row);
    EXPECT_EQ(activated.size(), 1u);

    gtk::row_update(toolkit, fixed, qel_core::AnyValue(RowMessage{RowMessage::Kind::Title, 1, "Tips"}));
    gtk::row_update(toolkit, fixed, qel_core::AnyValue(RowMessage{RowMessage::Kind::Sensitive, 0, {}}));
    EXPECT_STREQ(adw_preferences_row_get_title(ADW_PREFERENCES_ROW(row)), "Tips");
    EXPECT_FALSE(gtk_widget_get_sensitive(GTK_WIDGET(row)));
    std::optional<std::pair<double, double>> size = gtk::row_measure(toolkit, fixed, {});
    ASSERT_TRUE(size);
    EXPECT_GE(size->second, 48);
    qel::ObjectRef unknown_widget = qel::ObjectRef::retain(gtk_fixed_new());
    GtkWidget* unknown = unknown_widget.as<GtkWidget>();
    EXPECT_EQ(gtk::row_measure(toolkit, unknown, {120.0, std::nullopt}), (std::pair<double, double>(120, 48)));
    EXPECT_THROW(gtk::row_create(toolkit, qel_core::AnyValue(SlotProps{}), 43), qel::Panic);

    qel_toolkit_gtk::set_event_sink(nullptr);
    gtk::row_unmount(toolkit, fixed);
    gtk::row_unmount(toolkit, caption);
    gtk::row_unmount(toolkit, unknown);
    gtk_window_destroy(GTK_WINDOW(window));
}

}  // namespace
}  // namespace qel_piece_settings

namespace qel_piece_settings {
namespace {

std::vector<GtkWidget*> page_groups(GtkWidget* page) {
    // An AdwPreferencesPage keeps its groups in one box inside its scrolled window.
    std::vector<GtkWidget*> found;
    std::vector<GtkWidget*> pending{page};
    while (!pending.empty()) {
        GtkWidget* widget = pending.back();
        pending.pop_back();
        if (ADW_IS_PREFERENCES_GROUP(widget)) {
            found.push_back(widget);
            continue;
        }
        std::vector<GtkWidget*> children;
        for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
            children.push_back(child);
        }
        for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
    }
    return found;
}

TEST_F(SettingsPanelDisplay, ReplacingAPagesGroupsTakesOutOnlyWhatTheLastReplacementBrought) {
    qel_toolkit_gtk::GtkToolkit toolkit;
    ShellProps props = two_pages();
    props.pages[0].page_slot = next_settings_id();
    qel::ObjectRef panel_widget = qel::ObjectRef::adopt(gtk::panel_create(toolkit, qel_core::AnyValue(props), 11));
    GtkWidget* fixed = panel_widget.as<GtkWidget>();
    GtkWidget* page = gtk::panel_page(fixed, "general");
    std::vector<GtkWidget*> initial = page_groups(page);
    ASSERT_EQ(initial.size(), 2u);  // the group of the props and the page slot's group

    auto replacement = [](int rows) {
        PanelMessage message;
        message.kind = PanelMessage::Kind::ReplaceGroups;
        message.page = "general";
        PanelGroup group;
        group.group_id = next_settings_id();
        group.title = "Dynamic";
        for (int i = 0; i < rows; ++i) {
            PanelRow row;
            row.row_id = next_settings_id();
            row.title = "Dynamic row";
            group.rows.push_back(row);
        }
        message.groups.push_back(group);
        return message;
    };
    PanelMessage first = replacement(1);
    gtk::panel_update(toolkit, fixed, qel_core::AnyValue(first));
    EXPECT_EQ(page_groups(page).size(), 3u);
    PanelMessage second = replacement(2);
    gtk::panel_update(toolkit, fixed, qel_core::AnyValue(second));
    std::vector<GtkWidget*> groups = page_groups(page);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(gtk::panel_row_widget(fixed, first.groups[0].rows[0].row_id), nullptr);
    EXPECT_NE(gtk::panel_row_widget(fixed, second.groups[0].rows[1].row_id), nullptr);
    EXPECT_STREQ(adw_preferences_group_get_title(ADW_PREFERENCES_GROUP(groups[1])), "Dynamic");
    // The page slot's group stays the last group of the page.
    EXPECT_EQ(groups[0], initial[0]);
    EXPECT_EQ(groups[2], initial[1]);

    gtk::panel_unmount(toolkit, fixed);
}

}  // namespace
}  // namespace qel_piece_settings

namespace qel_piece_settings {
namespace {

// The texts the group's labels show, in widget order; a label that refused its markup shows none.
std::vector<std::string> shown_label_texts(GtkWidget* widget) {
    std::vector<std::string> texts;
    if (GTK_IS_LABEL(widget) && gtk_widget_get_visible(widget))
        texts.emplace_back(gtk_label_get_text(GTK_LABEL(widget)));
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
        for (std::string& text : shown_label_texts(child)) texts.push_back(std::move(text));
    }
    return texts;
}

// Group titles and descriptions are plain texts, such as a translation holding "&" or "<".
TEST_F(SettingsPanelDisplay, GroupTitlesAndDescriptionsShowTheirTextsAsGiven) {
    qel_toolkit_gtk::GtkToolkit toolkit;
    ShellProps props = two_pages();
    PanelGroup& group = props.pages[1].groups[0];
    group.title = "Sound & haptics";
    group.description = "Taps <b>and</b> buzzes";
    qel::ObjectRef panel_widget = qel::ObjectRef::adopt(gtk::panel_create(toolkit, qel_core::AnyValue(props), 13));
    GtkWidget* fixed = panel_widget.as<GtkWidget>();
    std::vector<GtkWidget*> groups = page_groups(gtk::panel_page(fixed, "sound"));
    ASSERT_FALSE(groups.empty());
    GtkWidget* sound = groups[0];
    EXPECT_THAT(shown_label_texts(sound), ::testing::IsSupersetOf({"Sound & haptics", "Taps <b>and</b> buzzes"}));

    PanelMessage title;
    title.kind = PanelMessage::Kind::GroupTitle;
    title.id = group.group_id;
    title.text = "Light & <dark>";
    gtk::panel_update(toolkit, fixed, qel_core::AnyValue(title));
    PanelMessage description = title;
    description.kind = PanelMessage::Kind::GroupDescription;
    description.text = "A & B";
    gtk::panel_update(toolkit, fixed, qel_core::AnyValue(description));
    EXPECT_THAT(shown_label_texts(sound), ::testing::IsSupersetOf({"Light & <dark>", "A & B"}));

    // An empty description takes the description away.
    description.text = "";
    gtk::panel_update(toolkit, fixed, qel_core::AnyValue(description));
    EXPECT_THAT(shown_label_texts(sound), ::testing::Not(::testing::Contains("A & B")));

    gtk::panel_unmount(toolkit, fixed);
}

}  // namespace
}  // namespace qel_piece_settings
