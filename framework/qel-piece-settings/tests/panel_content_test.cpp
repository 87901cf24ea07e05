// The panel's content records: groups from sections, their ids and the texts that follow the
// locale, through the recording tree.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_piece_settings/content.hpp"
#include "qel_piece_settings/panel.hpp"
#include "qel_piece_settings/state.hpp"
#include "qel_piece_settings/tweaks.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_test/with_tree.hpp"

namespace qel_piece_settings {
namespace {

using qel_core::NodeId;
using qel_test::RecordingTree;

Text localized_about() { return qel_localization_ui::text_from_localized(qel_localization_ui::core_text("qel_about")); }

TEST(PanelContent, HiddenSectionsTakeNoIdAndOnlyLocalisedCaptionsFollow) {
    qel_test::with_tree([](RecordingTree&, NodeId) {
        auto state = std::make_shared<SettingsState>();
        qel_reactive::Signal<bool> flag(false);
        SettingsSection hidden;
        hidden.rows.push_back(toggle_signal(Text(std::string("Gone")), flag)
                                  .visible_when(std::make_shared<const std::function<bool()>>([] { return false; })));
        SettingsSection shown;
        shown.header = Text(std::string("Fixed header"));
        shown.footer = localized_about();
        shown.rows.push_back(toggle_signal(Text(std::string("Shown")), flag));

        const std::uint64_t before = next_settings_id();
        PanelBuildContext context;
        std::vector<PanelGroup> groups = panel_groups_from_sections(state, {hidden, shown}, context);
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0].group_id, before + 1);
        EXPECT_EQ(groups[0].title, "Fixed header");
        ASSERT_EQ(groups[0].rows.size(), 1u);
        // The group, its row and the row's control slot all have ids of their own.
        const PanelRow& row = groups[0].rows[0];
        EXPECT_EQ(row.kind, PanelRowKind::ActionWithSlot);
        std::set<std::uint64_t> ids{groups[0].group_id, row.row_id, row.slot_id};
        EXPECT_EQ(ids.size(), 3u);
        ASSERT_EQ(context.live_texts.size(), 1u);
        EXPECT_EQ(context.live_texts[0].target, PanelBuildContext::LiveTarget::GroupDescription);
        EXPECT_EQ(context.live_texts[0].id, groups[0].group_id);
    });
}

TEST(PanelContent, ALocalisedGroupCaptionFollowsTheLocaleIntoThePanel) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        qel_localization::set_locale("en");
        qel_reactive::Signal<bool> flag(false);
        SettingsSection section;
        section.header = localized_about();
        section.rows.push_back(toggle_signal(Text(std::string("Shown")), flag));
        SettingsGroup group("general", Text(std::string("General")));
        group = std::move(group).section(std::move(section));
        std::shared_ptr<SettingsState> state = Preferences{}.group(std::move(group)).install();
        qel_pieces::build(settings_nav(state), root);
        NodeId panel = *tree.first_of_kind(kPanelKind);
        const std::uint64_t group_id = tree.props_as<ShellProps>(panel)->pages.at(0).groups.at(0).group_id;

        qel_localization::set_locale("de");
        qel_reactive::flush_now();
        std::vector<std::string> titles;
        for (const qel_core::AnyValue& update : tree.at(panel).updates) {
            const auto* message = update.get_if<PanelMessage>();
            if (message != nullptr && message->kind == PanelMessage::Kind::GroupTitle && message->id == group_id) {
                titles.push_back(message->text);
            }
        }
        EXPECT_EQ(titles, std::vector<std::string>{qel_localization::tr("qel_about")});
        EXPECT_NE(titles.at(0), "About");
        qel_localization::set_locale("en");
    });
}

TEST(DestructiveTweak, AddsNoNodeAndMarksTheButtonsNodeEvenWithoutANativeView) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        for (bool destructive : {true, false}) {
            BoxedPiece button = qel_pieces::make_piece([](const NodeId& parent) {
                return qel_pieces::leaves::mount_button(qel_pieces::leaves::Button(Text(std::string("Reset"))), parent);
            });
            NodeId built = qel_pieces::build(gtk::destructive_tweak(std::move(button), destructive), root);
            EXPECT_EQ(tree.at(built).kind, "qel.button") << destructive;
            EXPECT_EQ(tree.at(built).parent, std::optional<NodeId>(root)) << destructive;
            EXPECT_TRUE(tree.at(built).tweaked) << destructive;
        }
    });
}

}  // namespace
}  // namespace qel_piece_settings
