// The layout of a settings row element: its own view, and the control laid over its end.

#include <gtest/gtest.h>

#include "qel_piece_settings/row.hpp"
#include "qel_test/layout_host.hpp"

namespace qel_piece_settings {
namespace {

using qel_core::layout::Rect;
using qel_core::layout::Size;
using qel_core::layout::SizeProposal;
using qel_test::fake_layout::FakeLayoutHost;

TEST(SettingsRowLayout, WithoutAControlTheRowIsItsOwnViewPlusMargins) {
    FakeLayoutHost host;
    host.self_measure = qel_test::fake_layout::fixed(200, 8);
    RowLayout layout(std::nullopt, 1);
    EXPECT_EQ(layout.measure(host, {}, SizeProposal{}), (Size{224, 12}));
}

TEST(SettingsRowLayout, AControlWithAMinimumWidthIsOfferedTheRoomTheTitleLeaves) {
    struct Case {
        double row_width;
        double offered;
    };
    for (Case c : {Case{600, 276}, Case{400, 160}}) {
        FakeLayoutHost host;
        host.self_measure = qel_test::fake_layout::fixed(300, 40);
        qel_core::NodeId slider = host.add(qel_test::fake_layout::takes_width(100, 30));
        RowLayout layout(160.0, 1);
        Size size = layout.measure(host, {slider}, SizeProposal{c.row_width, std::nullopt});
        EXPECT_EQ(size.width, c.row_width);
        EXPECT_EQ(size.height, 42);
        ASSERT_FALSE(host.proposals[slider].empty());
        EXPECT_EQ(host.proposals[slider].front().width, std::optional<double>(c.offered)) << c.row_width;
    }
}

TEST(SettingsRowLayout, TheControlSitsAtTheEndVerticallyCentred) {
    FakeLayoutHost host;
    qel_core::NodeId control = host.add(qel_test::fake_layout::fixed(50, 30));
    RowLayout layout(std::nullopt, 1);
    layout.place(host, {control}, Rect{0, 0, 400, 50});
    ASSERT_EQ(host.placements.size(), 1u);
    EXPECT_EQ(host.placements[0], (Rect{338, 10, 50, 30}));
}

}  // namespace
}  // namespace qel_piece_settings
