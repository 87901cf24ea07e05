#include "nav_cover_layout.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "qel_core/layout/decorators.hpp"
#include "qel_core/tree/mount.hpp"

namespace qel_pieces::nav {

namespace layout = qel_core::layout;

namespace {

// The cover takes no room of its own among its siblings: the native side presents it over the
// window and reports the size it got. The page fills that size; before any report it has none.
class CoverLayout final : public layout::Layout {
public:
    explicit CoverLayout(SizeCell size) : size_(std::move(size)) {}
    layout::Size measure(layout::LayoutHost&, const std::vector<NodeId>&, layout::SizeProposal) override {
        return {0, 0};
    }
    void place(layout::LayoutHost& host, const std::vector<NodeId>& children, layout::Rect) override {
        layout::Rect page;
        if (std::optional<std::pair<double, double>> reported = *size_->borrow_mut())
            page = layout::Rect{0, 0, reported->first, reported->second};
        for (const NodeId& child : children) host.place_child(child, page);
    }

private:
    SizeCell size_;
};

// First child: the backdrop over the whole bounds; second: the card.
class CardLayout final : public layout::Layout {
public:
    explicit CardLayout(bool large) : large_(large) {}
    layout::Size measure(layout::LayoutHost&, const std::vector<NodeId>&, layout::SizeProposal proposal) override {
        return {proposal.width.value_or(0), proposal.height.value_or(0)};
    }
    void place(layout::LayoutHost& host, const std::vector<NodeId>& children, layout::Rect bounds) override {
        if (!children.empty()) host.place_child(children[0], bounds);
        if (children.size() > 1) host.place_child(children[1], card_frame(bounds, large_));
    }

private:
    bool large_;
};

}  // namespace

layout::LayoutHandle make_cover_layout(SizeCell size) { return std::make_shared<CoverLayout>(std::move(size)); }

layout::Rect card_frame(layout::Rect bounds, bool large) {
    const double cap_width = large ? 1040 : 640;
    const double cap_height = large ? 880 : 620;
    const double width = std::min(std::max(bounds.width - 40, 320.0), cap_width);
    const double height = std::min(std::max(bounds.height - 80, 300.0), cap_height);
    return layout::Rect{bounds.x + std::floor((bounds.width - width) * 0.5),
                        bounds.y + std::floor((bounds.height - height) * 0.5), width, height};
}

void mount_card(const NodeId& parent, bool large, ChildBuilder page) {
    NodeId container = qel_core::tree::mount_layout_node(parent, std::make_shared<CardLayout>(large), {}, true);
    qel_core::tree::mount_layout_node(container, std::make_shared<layout::NaturalLayout>(), {}, false);
    NodeId card = qel_core::tree::mount_layout_node(container, std::make_shared<layout::NaturalLayout>(), {}, false);
    page(card);
}

}  // namespace qel_pieces::nav
