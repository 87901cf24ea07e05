#include "qel_core/list/changes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "list_fixture.hpp"
#include "qel_test/fresh_thread.hpp"

namespace {

using namespace list_test;
using Keys = std::vector<std::uint64_t>;
using Log = std::vector<std::string>;

Keys keys_of(const std::string& letters) { return Keys(letters.begin(), letters.end()); }

std::string describe_edits(const std::vector<list::RowEdit>& edits) {
    std::string out;
    for (const list::RowEdit& edit : edits) {
        if (!out.empty()) out += " ";
        switch (edit.tag) {
            case list::RowEdit::Tag::Insert:
                out += "+" + std::to_string(edit.at);
                break;
            case list::RowEdit::Tag::Delete:
                out += "-" + std::to_string(edit.at);
                break;
            case list::RowEdit::Tag::Move:
                out += std::to_string(edit.at) + ">" + std::to_string(edit.to);
                break;
        }
    }
    return out;
}

// Applies a script the way the native list does; inserted rows take the new key at their place.
Keys apply(const Keys& old_keys, const std::vector<list::RowEdit>& edits, const Keys& new_keys) {
    std::vector<std::optional<std::uint64_t>> rows(old_keys.begin(), old_keys.end());
    for (const list::RowEdit& edit : edits) {
        switch (edit.tag) {
            case list::RowEdit::Tag::Insert:
                EXPECT_LE(edit.at, rows.size());
                rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(edit.at, rows.size())),
                            std::nullopt);
                break;
            case list::RowEdit::Tag::Delete:
                if (edit.at >= rows.size()) return {};
                rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(edit.at));
                break;
            case list::RowEdit::Tag::Move: {
                if (edit.at >= rows.size() || edit.to >= rows.size()) return {};
                auto moved = rows[edit.at];
                rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(edit.at));
                rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(edit.to), moved);
                break;
            }
        }
    }
    Keys out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        out.push_back(rows[i] ? *rows[i] : (i < new_keys.size() ? new_keys[i] : 0));
    }
    return out;
}

TEST(ListDiff, ScriptsForTypicalChanges) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;
        std::string script;  // "reload" for a full refresh
    };
    const std::vector<Case> cases = {
        {"unchanged", "abc", "abc", ""},
        {"both empty", "", "", ""},
        {"appended", "ab", "abcd", "+2 +2"},
        {"last moved to the front", "abc", "cab", "2>0"},
        {"one removed", "abc", "ac", "-1"},
        {"removed then inserted", "abc", "da", "-2 -1 +0"},
        {"replaced in the middle", "abc", "axc", "-1 +1"},
        {"old side empty", "", "ab", "reload"},
        {"new side empty", "ab", "", "reload"},
        {"duplicate in the new keys", "ab", "aa", "reload"},
        {"duplicate in the old keys", "aab", "ab", "reload"},
        {"duplicate appended", "a", "abb", "reload"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Keys before = keys_of(c.before);
        const Keys after = keys_of(c.after);
        const list::RowDiff diff = list::diff_rows(before, after);
        EXPECT_EQ(diff.reload ? std::string("reload") : describe_edits(diff.edits), c.script);
    }
}

TEST(ListDiff, AnyScriptTurnsTheOldRowsIntoTheNewOnes) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        const std::size_t size = random() % 12;
        Keys before(size);
        std::iota(before.begin(), before.end(), 1);
        Keys after = before;
        std::shuffle(after.begin(), after.end(), random);
        const std::size_t removed = after.empty() ? 0 : random() % (after.size() + 1) / 2;
        after.resize(after.size() - removed);
        for (std::uint64_t fresh = 100, added = random() % 4; added > 0; --added, ++fresh) {
            after.insert(after.begin() + static_cast<std::ptrdiff_t>(random() % (after.size() + 1)), fresh);
        }
        const list::RowDiff diff = list::diff_rows(before, after);
        if (before.empty() || after.empty()) {
            EXPECT_EQ(diff.reload, before != after);
            continue;
        }
        ASSERT_FALSE(diff.reload);
        EXPECT_EQ(apply(before, diff.edits, after), after) << describe_edits(diff.edits);
        // Deletes first, in descending position.
        std::uint64_t last_delete = ~std::uint64_t{0};
        bool past_deletes = false;
        for (const list::RowEdit& edit : diff.edits) {
            if (edit.tag == list::RowEdit::Tag::Delete) {
                EXPECT_FALSE(past_deletes);
                EXPECT_LT(edit.at, last_delete);
                last_delete = edit.at;
            } else {
                past_deletes = true;
            }
        }
    }
}

TEST(ListDiff, LongScriptsBecomeAFullRefresh) {
    Keys base = {1, 2, 3};
    auto appended = [&](std::uint64_t count) {
        Keys keys = base;
        for (std::uint64_t i = 0; i < count; ++i) keys.push_back(1000 + i);
        return keys;
    };
    const list::RowDiff at_limit = list::diff_rows(base, appended(512));
    EXPECT_FALSE(at_limit.reload);
    EXPECT_EQ(at_limit.edits.size(), 512u);
    EXPECT_TRUE(std::all_of(at_limit.edits.begin(), at_limit.edits.end(),
                            [](const list::RowEdit& edit) { return edit == list::RowEdit::insert(3); }));
    EXPECT_TRUE(list::diff_rows(base, appended(513)).reload);

    Keys forward(600);
    std::iota(forward.begin(), forward.end(), 1);
    Keys backward(forward.rbegin(), forward.rend());
    EXPECT_TRUE(list::diff_rows(forward, backward).reload);
    // One row moved in a long list is one step.
    Keys moved = forward;
    std::rotate(moved.begin(), moved.begin() + 1, moved.end());
    EXPECT_EQ(describe_edits(list::diff_rows(forward, moved).edits), "0>599");
}

// The data of a list before and after a change, with the snapshots the list piece would hand over.
struct Change {
    Keys ids;
    Keys keys;
    list::ListSnapshot snapshot(bool sections) const {
        list::ListSnapshot out{ids, std::nullopt};
        if (sections) out.section_keys = std::span<const std::uint64_t>(keys);
        return out;
    }
};

Keys binding_rows(const list::ListBinding& binding) {
    Keys rows;
    for (std::uint64_t row = 0; row < (*binding.row_count)(); ++row) rows.push_back((*binding.row_key)(row));
    return rows;
}

TEST(ListChanges, TheNativeListEndsUpWithTheNewRows) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId node = make_list(recording);
        auto items = items_of({1, 2, 3, 4}, {A, A, B, B});
        const Shape shape{.sections = true, .top_inset = 2, .header = true, .footer = true, .empty = true};
        list::install_model(node, spec_for(items, shape));
        const auto* record = recording.list_record(node);
        const list::ListBinding& binding = binding_of(recording, node);

        struct Step {
            const char* name;
            Keys ids;
            Keys keys;
            list::ChangeResult result;
        };
        const std::vector<Step> steps = {
            {"moved within a section", {2, 1, 3, 4}, {A, A, B, B}, list::ChangeResult::Edited},
            {"moved to another section", {2, 3, 1, 4}, {A, B, B, B}, list::ChangeResult::Edited},
            {"nothing changed", {2, 3, 1, 4}, {A, B, B, B}, list::ChangeResult::Nothing},
            {"removed and added", {3, 5, 4, 6}, {B, B, B, A}, list::ChangeResult::Edited},
            {"emptied", {}, {}, list::ChangeResult::Edited},
            {"filled again", {7}, {A}, list::ChangeResult::Edited},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            const Change before{items->ids, items->keys};
            items->ids = step.ids;
            items->keys = step.keys;
            const Change after{items->ids, items->keys};
            EXPECT_EQ(list::apply_changes(node, before.snapshot(true), after.snapshot(true)), step.result);
            EXPECT_FALSE(record->bad_edit);
            EXPECT_EQ(record->rows, binding_rows(binding));
        }
        // The decorations keep their keys, so every step was an edit script, never a refresh.
        EXPECT_EQ(record->refreshes, 0u);
        EXPECT_EQ(record->updates.size(), 5u);
    });
}

TEST(ListChanges, DecorationRowsNeverMove) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId node = make_list(recording);
        auto items = items_of({1, 2, 3});
        list::install_model(node, spec_for(items, {.header = true, .footer = true}));
        const Keys before = {1, 2, 3};
        items->ids = {1, 9, 3};
        EXPECT_EQ(list::apply_changes(node, {before, std::nullopt}, {items->ids, std::nullopt}),
                  list::ChangeResult::Edited);
        // Rows: H 1 2 3 F; only the middle item row changes.
        EXPECT_EQ(describe_edits(recording.list_record(node)->updates.at(0)), "-2 +2");
    });
}

TEST(ListChanges, UnusableKeysRefreshTheWholeList) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId node = make_list(recording);
        NodeId unlisted = make_list(recording);
        auto items = items_of({1, 2, 3});
        list::install_model(node, spec_for(items));
        const auto* record = recording.list_record(node);
        const Keys old_ids = {1, 2, 3};
        (*binding_of(recording, node).mount_cell)(0, 1);
        items->log.clear();

        const Keys none;
        items->ids = {};
        EXPECT_EQ(list::apply_changes(node, {old_ids, std::nullopt}, {none, std::nullopt}),
                  list::ChangeResult::Refreshed);
        items->ids = {4, 4};
        EXPECT_EQ(list::apply_changes(node, {old_ids, std::nullopt}, {items->ids, std::nullopt}),
                  list::ChangeResult::Refreshed);
        EXPECT_EQ(record->refreshes, 2u);
        EXPECT_TRUE(record->updates.empty());
        // A full refresh rebinds nothing.
        EXPECT_TRUE(items->log.empty());

        EXPECT_EQ(list::apply_changes(unlisted, {old_ids, std::nullopt}, {old_ids, std::nullopt}),
                  list::ChangeResult::Nothing);
    });
}

TEST(ListChanges, SectionKeysShorterThanTheIdsCountAsZero) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId node = make_list(recording);
        auto items = items_of({1, 2}, {0});
        list::install_model(node, spec_for(items, {.sections = true}));
        const Keys ids = {1, 2};
        const Keys short_keys = {0};
        const Keys more_ids = {1, 2, 3};
        items->ids = more_ids;
        EXPECT_EQ(list::apply_changes(node, {ids, short_keys}, {more_ids, short_keys}), list::ChangeResult::Edited);
        EXPECT_EQ(describe_edits(recording.list_record(node)->updates.at(0)), "+3");
    });
}

TEST(ListRebind, MountedCellsFollowTheirRows) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId node = make_list(recording);
        auto items = items_of({100, 101, 102}, {A, A, B});
        list::install_model(node, spec_for(items, {.sections = true, .header = true}));
        const list::ListBinding& binding = binding_of(recording, node);
        // Rows: H S0 0 1 S2 2.
        for (std::uint64_t row = 0; row < 6; ++row) (*binding.mount_cell)(row, 50 + row);
        const auto& cells = recording.list_record(node)->cells;
        items->log.clear();

        // Item 101 leaves; 102 moves to the front of a section of its own.
        const Change before{items->ids, items->keys};
        items->ids = {102, 100};
        items->keys = {B, A};
        const Change after{items->ids, items->keys};
        EXPECT_EQ(list::apply_changes(node, before.snapshot(true), after.snapshot(true)), list::ChangeResult::Edited);

        Log rebinds = items->log;
        std::sort(rebinds.begin(), rebinds.end());
        // The cell mounted for item 102 shows item 0 now, the one of item 100 item 1. The header of
        // section A (first run) now starts at item 1; the old "B" header keeps its key and starts at
        // item 0. Item 101's cell is left alone, and the page header is never rebound.
        EXPECT_EQ(rebinds,
                  (Log{"rebind item 0 to 1", "rebind item 2 to 0", "rebind section 0 to 1", "rebind section 2 to 0"}));
        EXPECT_EQ(cells.at(101).layouts, 1u);
        EXPECT_EQ(cells.at(102).layouts, 2u);
        EXPECT_EQ(cells.at(list::decoration_key(list::Decoration::Header)).layouts, 2u);
    });
}

}  // namespace
