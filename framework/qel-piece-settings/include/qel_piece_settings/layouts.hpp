#pragma once
// The layouts the settings surface mounts its own scroll areas and navigation stacks with, and the
// scroll area that uses the first.

#include "qel_pieces/nav.hpp"
#include "qel_core/layout/layout.hpp"
#include "qel_pieces/piece.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace qel_piece_settings {

// The content of a settings scroll area (at most one child, the page body). It measures as tall
// as the body, never taller than proposed, so a short page does not ask for a tall window; placed,
// the body takes the whole width, less the vertical scroll bar's room once it overflows, and at
// least the area's height.
class SettingsScrollContentLayout final : public qel_core::layout::Layout {
public:
    qel_core::layout::Size measure(qel_core::layout::LayoutHost& host, const std::vector<qel_core::NodeId>& children,
                                   qel_core::layout::SizeProposal proposal) override;
    void place(qel_core::layout::LayoutHost& host, const std::vector<qel_core::NodeId>& children,
               qel_core::layout::Rect bounds) override;
};

// A settings navigation stack: 480 by 640 unless the parent proposes an extent, its pages placed by
// the core's split rule (a page that reported its own size keeps it, the others fill the stack).
class SettingsNavStackLayout final : public qel_core::layout::Layout {
public:
    static constexpr double kDefaultWidth = 480;
    static constexpr double kDefaultHeight = 640;

    explicit SettingsNavStackLayout(qel_pieces::nav::PageSizes sizes = nullptr) : sizes_(std::move(sizes)) {}
    qel_core::layout::Size measure(qel_core::layout::LayoutHost& host, const std::vector<qel_core::NodeId>& children,
                                   qel_core::layout::SizeProposal proposal) override;
    void place(qel_core::layout::LayoutHost& host, const std::vector<qel_core::NodeId>& children,
               qel_core::layout::Rect bounds) override;

private:
    qel_pieces::nav::PageSizes sizes_;
};

// A navigation sidebar: 480 by 640 unless the parent proposes an extent. While the pages stand
// beside the list (`side_by_side` reads true) the sidebar's column takes the core's leading
// column of 240 and the other pages the width beside it; otherwise every page spans the element.
// A page that reported its own size keeps it.
class SettingsNavSplitLayout final : public qel_core::layout::Layout {
public:
    SettingsNavSplitLayout(qel_pieces::nav::PageSizes sizes, std::shared_ptr<const bool> side_by_side,
                           std::shared_ptr<const std::optional<qel_core::NodeId>> sidebar)
        : sizes_(std::move(sizes)), side_by_side_(std::move(side_by_side)), sidebar_(std::move(sidebar)) {}
    qel_core::layout::Size measure(qel_core::layout::LayoutHost& host, const std::vector<qel_core::NodeId>& children,
                                   qel_core::layout::SizeProposal proposal) override;
    void place(qel_core::layout::LayoutHost& host, const std::vector<qel_core::NodeId>& children,
               qel_core::layout::Rect bounds) override;

private:
    qel_pieces::nav::PageSizes sizes_;
    std::shared_ptr<const bool> side_by_side_;
    std::shared_ptr<const std::optional<qel_core::NodeId>> sidebar_;
};

// A vertical "qel.scroll" element (indicators shown, no scroll events) whose content, the body
// inside `padding` on every side, is laid out by SettingsScrollContentLayout.
qel_pieces::BoxedPiece settings_scroll_area(qel_pieces::BoxedPiece body, double padding);

}  // namespace qel_piece_settings
