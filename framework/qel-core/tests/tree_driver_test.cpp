#include "qel_core/tree/driver.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "qel_core/tree/tree.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"

namespace {

namespace driver = qel_core::tree_driver;
using qel_core::AnyValue;
using qel_core::NodeId;
namespace tree = qel_core::tree;

// Keeps one cell root per row, as a tree view's host does, and records the node-bound calls.
struct CellTree : qel_test::RecordingTree {
    std::map<std::uint64_t, NodeId> cells;
    std::vector<std::string> calls;
    NodeId mount_tree_cell(NodeId, std::uint64_t row, tree::CellBuilder builder) override {
        if (auto found = cells.find(row); found != cells.end()) return found->second;
        NodeId fresh{1, static_cast<std::uint32_t>(100 + row)};
        cells[row] = fresh;
        return builder(fresh);
    }
    void register_tree_row_cell(NodeId, std::uint64_t row, NodeId, AnyValue) override {
        calls.push_back("register " + std::to_string(row));
    }
    tree::Size measure_tree_row_cell(NodeId, std::uint64_t row) override {
        calls.push_back("measure " + std::to_string(row));
        return {};
    }
    void set_tree_row_cell_width(NodeId, std::uint64_t row, double width) override {
        calls.push_back("width " + std::to_string(row) + " " + std::to_string(static_cast<int>(width)));
    }
    std::optional<double> tree_row_cell_height(NodeId, std::uint64_t) override { return 44.0; }
};

TEST(TreeDriver, TableForwardsToTheModelAndTheNode) {
    qel_test::on_fresh_thread([] {
        auto model = std::make_shared<driver::TreeDriver>();
        std::vector<std::string> heard;
        model->child_count = [](std::optional<driver::RowId> parent) { return parent ? 2u : 5u; };
        model->is_header = [](driver::RowId row) { return row == 0; };
        model->build_cell = [&](NodeId cell, driver::RowId row) {
            heard.push_back("build " + std::to_string(row));
            return driver::BuiltCell{
                cell, [&heard, row](const AnyValue& extra) {
                    heard.push_back("update " + std::to_string(row) + " " + std::to_string(extra.get<int>()));
                }};
        };
        const NodeId view{1, 9};
        driver::CallbackTable table = driver::build(view, model);

        EXPECT_EQ(table.child_count(std::nullopt), 5u);
        EXPECT_EQ(table.child_count(3), 2u);
        EXPECT_TRUE(table.is_header(0));
        EXPECT_FALSE(table.refuse_selection);  // optional slots the model lacks stay empty
        EXPECT_FALSE(table.selection_refused);
        // Without a tree the node-bound entries do nothing.
        EXPECT_FALSE(table.set_cell_width(1, 200));
        EXPECT_EQ(table.cell_height(1), 0.0);

        CellTree& cells = qel_test::RecordingTree::install_as<CellTree>();
        EXPECT_TRUE(table.set_cell_width(1, 200));
        EXPECT_EQ(table.cell_height(1), 44.0);
        table.cell(1, AnyValue(7));
        table.cell(1, AnyValue(8));
        EXPECT_EQ(heard, (std::vector<std::string>{"build 1", "update 1 8"}));
        EXPECT_EQ(cells.calls, (std::vector<std::string>{"width 1 200", "register 1", "measure 1", "measure 1"}));
    });
}

}  // namespace
