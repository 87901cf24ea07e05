// Toolbar items built while a settings window's content is built belong to that window, and code
// running afterwards sees the owner it saw before.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "qel_core/nav/nav.hpp"
#include "qel_core/toolbar/toolbar.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/windows/windows.hpp"
#include "qel_piece_settings/state.hpp"
#include "qel_test/with_tree.hpp"

namespace qel_piece_settings {
namespace {

using qel_core::NodeId;
using qel_test::RecordingTree;

TEST(SettingsWindowContent, BuildsWithItsWindowAsToolbarOwnerAndRestoresTheOwnerAfterwards) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        tree.support_table[40] = qel_core::tree::Support::Native;
        tree.support_table[41] = qel_core::tree::Support::NotOffered;  // no native preferences window: the own window
        tree.support_table[53] = qel_core::tree::Support::Native;
        auto seen = std::make_shared<std::vector<NodeId>>();
        SettingsGroup group("general", Text(std::string("General")));
        group.content = std::make_shared<const std::function<BoxedPiece()>>([seen] {
            return qel_pieces::make_piece([seen](const NodeId& parent) {
                seen->push_back(qel_core::toolbar::owner_node());
                return qel_core::tree::mount_element(parent, "qel.container", {}, {});
            });
        });
        Preferences preferences;
        preferences.skip_table = true;
        std::shared_ptr<SettingsState> state = std::move(preferences).group(std::move(group)).install();
        ASSERT_TRUE(state->uses_own_window());

        EXPECT_EQ(qel_core::toolbar::owner_node(), root);
        ASSERT_TRUE(open());
        std::optional<NodeId> window = qel_core::windows::window_by_id("qel.preferences");
        ASSERT_TRUE(window);
        ASSERT_EQ(seen->size(), 1u);
        EXPECT_EQ(seen->front(), *window);
        EXPECT_NE(seen->front(), root);
        EXPECT_EQ(qel_core::toolbar::owner_node(), root);
    });
}

}  // namespace
}  // namespace qel_piece_settings
