// The row ids, the tree index and the rules that read it.

#include "qel_piece_settings/tree_model.hpp"

#include <gtest/gtest.h>

#include <map>

#include "qel/testing/capture_logger.hpp"

namespace qel_pieces::structure {
namespace {

RowId tree_id(std::string_view key) { return row_id_of_key(key); }

// root
//   a
//     a1
//   b        (no children)
// orphan     (its parent key names no row: top level)
std::vector<TreeRowKeys> small_tree() {
    return {{"root", std::nullopt}, {"a", "root"}, {"a1", "a"}, {"b", "root"}, {"orphan", "missing"}};
}

MoveRules rules_over(const TreeIndex& index, const std::vector<TreeRowKeys>& rows) {
    MoveRules rules;
    rules.key_of = [&index, rows](RowId row) -> std::optional<std::string> {
        std::optional<std::size_t> at = index.position_of(row);
        if (!at || *at >= rows.size()) return std::nullopt;
        return rows[*at].key;
    };
    return rules;
}

TEST(TreeRowIds, AreSipHashOneThreeWithZeroKeysOverTheKeyAndATerminator) {
    // Reference values of SipHash-1-3 (keys 0) over "general\xff", "é/ü\xff" and the eight
    // little-endian bytes of 5.
    EXPECT_EQ(row_id_of_key(std::string_view("general")), 11023522236927077446ULL);
    EXPECT_EQ(row_id_of_key(std::string_view("\xc3\xa9/\xc3\xbc")), 3244180889871073832ULL);
    EXPECT_EQ(row_id_of_key(std::uint64_t{5}), 15794382300316794652ULL);
    EXPECT_EQ(row_id_of_key(std::string_view("")), 3476900567878811119ULL);
    EXPECT_EQ(tree_id("same"), tree_id(std::string("sa") + "me"));
}

TEST(TreeIndexing, KeepsSourceOrderChildrenAndMakesOrphansTopLevel) {
    TreeIndex index = reindex_tree(small_tree());
    EXPECT_EQ(index.order.size(), 5u);
    EXPECT_EQ(index.top_level, (std::vector<RowId>{tree_id("root"), tree_id("orphan")}));
    EXPECT_EQ(index.child_count(tree_id("root")), 2u);
    EXPECT_EQ(index.child_id_at(tree_id("root"), 1), tree_id("b"));
    EXPECT_EQ(index.child_id_at(tree_id("root"), 2), 0u);
    EXPECT_EQ(index.child_count(tree_id("b")), 0u);
    EXPECT_EQ(index.child_id_at(tree_id("nothing"), 0), 0u);
    EXPECT_EQ(index.depth_of(tree_id("a1")), 2u);
    EXPECT_EQ(index.ancestors_of(tree_id("a1")), (std::vector<RowId>{tree_id("root"), tree_id("a")}));
    EXPECT_EQ(index.position_of(tree_id("orphan")), 4u);
    EXPECT_FALSE(index.position_of(tree_id("missing")));
}

TEST(TreeIndexing, ALaterRowWithTheSameKeyWinsItsParentAndPosition) {
    TreeIndex index = reindex_tree({{"p", std::nullopt}, {"x", std::nullopt}, {"x", "p"}});
    EXPECT_EQ(index.order.size(), 3u);
    EXPECT_EQ(index.parents.at(tree_id("x")), tree_id("p"));
    EXPECT_EQ(index.position_of(tree_id("x")), 2u);
    EXPECT_EQ(index.child_count(std::nullopt), 2u);
    EXPECT_EQ(index.child_count(tree_id("p")), 1u);
}

TEST(TreeIndexing, WalksUpACycleOfParentsStopWithAWarning) {
    auto* logger = qel::testing::CaptureLogger::install();
    ASSERT_NE(logger, nullptr);
    logger->clear();
    // a -> b -> c -> a, and d under c; "self" names itself.
    TreeIndex index =
        reindex_tree({{"a", "c"}, {"b", "a"}, {"c", "b"}, {"d", "c"}, {"self", "self"}, {"top", std::nullopt}});
    EXPECT_EQ(index.depth_of(tree_id("d")), 3u);
    EXPECT_EQ(index.ancestors_of(tree_id("d")).size(), 3u);
    EXPECT_EQ(index.depth_of(tree_id("self")), 0u);
    EXPECT_FALSE(index.reaches(tree_id("d"), tree_id("top")));
    EXPECT_GE(logger->count(qel::log::Level::Warn, "already seen"), 4u);

    // Reopening rows and moving rows over the cycle end too.
    std::vector<RowId> order = expansion_order(index, {tree_id("d"), tree_id("top"), tree_id("a")});
    EXPECT_EQ(order.front(), tree_id("top"));
    std::vector<TreeRowKeys> rows = {{"a", "c"}, {"b", "a"},       {"c", "b"},
                                     {"d", "c"}, {"self", "self"}, {"top", std::nullopt}};
    MoveRules rules = rules_over(index, rows);
    EXPECT_FALSE(move_denied(index, rules, tree_id("top"), tree_id("a"), 0, 0));
    EXPECT_TRUE(move_denied(index, rules, tree_id("a"), tree_id("b"), 0, 0));
}

TEST(TreeExpansion, ReopensKeptRowsParentsFirstAndSkipsGoneOnes) {
    TreeIndex index = reindex_tree(small_tree());
    std::vector<RowId> order = expansion_order(index, {tree_id("a1"), tree_id("gone"), tree_id("a"), tree_id("root")});
    EXPECT_EQ(order, (std::vector<RowId>{tree_id("root"), tree_id("a"), tree_id("a1")}));

    std::unordered_set<RowId> expanded;
    EXPECT_TRUE(apply_expansion(expanded, tree_id("a"), true));
    EXPECT_FALSE(apply_expansion(expanded, tree_id("a"), true));
    EXPECT_FALSE(apply_expansion(expanded, tree_id("b"), false));
    EXPECT_TRUE(apply_expansion(expanded, tree_id("a"), false));
}

TEST(TreeMoves, FollowTheRulesInOrder) {
    std::vector<TreeRowKeys> rows = small_tree();
    TreeIndex index = reindex_tree(rows);
    struct Case {
        const char* name;
        std::string row;
        std::optional<std::string> parent;
        bool guard_refuses;
        bool denied;
    };
    const std::vector<Case> cases = {
        {"to the top level", "a1", std::nullopt, false, false},
        {"to the top level, guard refuses", "a1", std::nullopt, true, true},
        {"under another parent", "a1", "root", false, false},
        {"under itself", "a", "a", false, true},
        {"under its own descendant", "root", "a", false, true},
        {"under a row without children", "a1", "b", false, true},
        {"an unknown row", "nobody", "root", false, true},
        {"under an unknown parent", "a1", "nobody", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveRules rules = rules_over(index, rows);
        int guard_calls = 0;
        rules.guard = [&](const std::string&, const std::optional<std::string>&, std::uint64_t, std::uint64_t) {
            ++guard_calls;
            return c.guard_refuses;
        };
        std::optional<RowId> parent;
        if (c.parent) parent = tree_id(*c.parent);
        EXPECT_EQ(move_denied(index, rules, tree_id(c.row), parent, 0, 0), c.denied);
    }

    // An app that says a row without children may take some lets the move through to its guard.
    MoveRules open_rules = rules_over(index, rows);
    open_rules.expandable = [](RowId) { return true; };
    EXPECT_FALSE(move_denied(index, open_rules, tree_id("a1"), tree_id("b"), 0, 0));
    std::optional<std::string> seen_parent;
    open_rules.guard = [&](const std::string&, const std::optional<std::string>& parent, std::uint64_t, std::uint64_t) {
        seen_parent = parent;
        return false;
    };
    move_denied(index, open_rules, tree_id("a1"), tree_id("b"), 3, 7);
    EXPECT_EQ(seen_parent, "b");
}

}  // namespace
}  // namespace qel_pieces::structure
