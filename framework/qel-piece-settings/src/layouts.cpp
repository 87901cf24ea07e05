// The settings surface's scroll-content and navigation-stack layouts.

#include "qel_piece_settings/layouts.hpp"

#include <cmath>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "qel_core/layout/list.hpp"
#include "qel_pieces/containers.hpp"
#include "qel_pieces/decorators.hpp"

namespace qel_piece_settings {

using qel_core::NodeId;
using qel_core::layout::Rect;
using qel_core::layout::Size;
using qel_core::layout::SizeProposal;

Size SettingsScrollContentLayout::measure(qel_core::layout::LayoutHost& host, const std::vector<NodeId>& children,
                                          SizeProposal proposal) {
    Size body;
    if (!children.empty()) body = host.measure_child(children.front(), {proposal.width, std::nullopt});
    // fmin keeps the body's height when the proposed one is NaN.
    const double height = proposal.height ? std::fmin(body.height, *proposal.height) : body.height;
    return {proposal.width.value_or(body.width), height};
}

void SettingsScrollContentLayout::place(qel_core::layout::LayoutHost& host, const std::vector<NodeId>& children,
                                        Rect bounds) {
    if (children.empty()) return;
    const NodeId body = children.front();
    double width = bounds.width;
    Size size = host.measure_child(body, {width, std::nullopt});
    if (size.height > bounds.height) {
        // The overflowing body leaves room for the scroll bar and is measured again at that width.
        const double reserve = host.scrollbar_reserve(true);
        if (reserve > 0) {
            width = qel_core::layout::clamp_zero(bounds.width - reserve);
            size = host.measure_child(body, {width, std::nullopt});
        }
    }
    const double height = std::fmax(size.height, bounds.height);
    // The content's size first: a right-to-left body is mirrored within it.
    host.set_content_size(width, height);
    host.place_child(body, {0, 0, width, height});
}

namespace {

std::shared_ptr<std::unordered_map<NodeId, Size>> reported_page_sizes(const qel_pieces::nav::PageSizes& sizes) {
    auto reported = std::make_shared<std::unordered_map<NodeId, Size>>();
    if (sizes) {
        auto table = sizes->borrow_mut();
        for (const auto& [page, size] : *table) (*reported)[page] = Size{size.first, size.second};
    }
    return reported;
}

}  // namespace

Size SettingsNavStackLayout::measure(qel_core::layout::LayoutHost&, const std::vector<NodeId>&, SizeProposal proposal) {
    return {proposal.width.value_or(kDefaultWidth), proposal.height.value_or(kDefaultHeight)};
}

void SettingsNavStackLayout::place(qel_core::layout::LayoutHost& host, const std::vector<NodeId>& children,
                                   Rect bounds) {
    // A stack has no sidebar column: every page the split rule does not size spans the stack.
    qel_core::layout::place_split(qel_core::layout::SplitLayoutState(reported_page_sizes(sizes_)), host, children,
                                  bounds);
}

Size SettingsNavSplitLayout::measure(qel_core::layout::LayoutHost&, const std::vector<NodeId>&, SizeProposal proposal) {
    return {proposal.width.value_or(SettingsNavStackLayout::kDefaultWidth),
            proposal.height.value_or(SettingsNavStackLayout::kDefaultHeight)};
}

void SettingsNavSplitLayout::place(qel_core::layout::LayoutHost& host, const std::vector<NodeId>& children,
                                   Rect bounds) {
    qel_core::layout::SplitLayoutState state(reported_page_sizes(sizes_));
    // The split rule's mode 0 gives the sidebar its column; 1 lets every page span the element.
    *state.mode = (side_by_side_ && *side_by_side_) ? 0 : 1;
    if (sidebar_) *state.sidebar = *sidebar_;
    qel_core::layout::place_split(state, host, children, bounds);
}

qel_pieces::BoxedPiece settings_scroll_area(qel_pieces::BoxedPiece body, double padding) {
    return qel_pieces::make_piece([body = std::move(body), padding](const NodeId& parent) mutable {
        qel_pieces::ChildBuilder content([body = std::move(body), padding](const NodeId& at) mutable {
            return qel_pieces::decorators::padding(
                qel_pieces::decorators::PaddingDecorator{
                    qel_core::layout::EdgeInsets{padding, padding, padding, padding},
                    qel_pieces::ChildBuilder(std::move(body))},
                at);
        });
        std::tuple<qel_pieces::ChildBuilder> children{std::move(content)};
        return qel_pieces::containers::mount_container(parent, "qel.scroll",
                                                       std::make_shared<SettingsScrollContentLayout>(), true, children);
    });
}

}  // namespace qel_piece_settings
