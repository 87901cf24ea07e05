// The settings surface owns its element ids: each is declared once, by this package, with the
// right kind.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "qel_core/tree/element_id.hpp"

namespace {

TEST(SettingsElementIds, TheSurfaceIdsAreDeclaredByThisPackageWithTheirKind) {
    const qel_core::element_id::DeclarationIndex& index = qel_core::element_id::declaration_index();
    ASSERT_TRUE(index.has_value()) << index.error();
    struct Case {
        const char* id;
        bool keyed;
    };
    const Case cases[] = {
        {"settings_stack", false}, {"prefs_nav", false},    {"nav_menu", false}, {"nav_reorder_list", false},
        {"nav_sections", false},   {"theme_picker", false}, {"pref", true},      {"prefs_group", true},
        {"about_link", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto found = std::ranges::find_if(*index, [&](const auto& entry) { return entry.id == c.id; });
        ASSERT_NE(found, index->end());
        EXPECT_EQ(found->package, "qel-piece-settings");
        EXPECT_EQ(found->keyed, c.keyed);
    }
}

}  // namespace
