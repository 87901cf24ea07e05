#pragma once
// A settings row mounted as an element of its own ("qel-piece-settings.row"): on GTK an action row
// whose control is a child element laid over the row's suffix area. Used by the rows of the own
// settings window and the About page; the panel builds its rows itself.

#include "qel_core/layout/layout.hpp"
#include "qel_core/tree/node_id.hpp"
#include "qel_piece_settings/model.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel_piece_settings {

class SettingsState;

struct RowProps {
    std::string title;
    std::string subtitle;
    std::uint64_t row_key = 0;
    std::optional<std::string_view> suffix_icon;
    bool activatable = false;
    bool caption_only = false;
    bool sensitive = true;
    static constexpr auto kLeadingText = &RowProps::title;
};

struct RowMessage {
    enum class Kind : std::uint8_t { Title = 0, Subtitle = 1, Sensitive = 2 };
    Kind kind = Kind::Title;
    bool sensitive = true;
    std::string text;
    // A new title is the row's new leading text, which what reads the row back follows.
    const std::string* new_leading_text() const { return kind == Kind::Title ? &text : nullptr; }
};

struct RowPiece {
    std::optional<BoolValue> enabled;
    std::optional<double> control_width;
    RowProps props;
    Text title;
    std::optional<Text> subtitle;
    BoxedPiece control;
    Action activation;
};

qel_core::NodeId mount_row_piece(RowPiece piece, const qel_core::NodeId& parent);

// The native row of a settings row; none for caption and slot rows.
std::optional<BoxedPiece> window_row(const std::shared_ptr<SettingsState>& state, const SettingsRow& row);
// The native row where the backend draws one (GTK), else the portable row piece.
BoxedPiece settings_row_piece(const std::shared_ptr<SettingsState>& state, const SettingsRow& row);

// The row piece's layout: the control at the row's end, vertically centred, with room reserved for
// it in the native row. The backend offers the reserve through this hook.
using SuffixReserveHook = void (*)(std::uint64_t row_key, double width);
void set_suffix_reserve_hook(SuffixReserveHook hook);

class RowLayout final : public qel_core::layout::Layout {
public:
    RowLayout(std::optional<double> control_width, std::uint64_t row_key)
        : control_width_(control_width), row_key_(row_key) {}
    qel_core::layout::Size measure(qel_core::layout::LayoutHost& host, const std::vector<qel_core::NodeId>& children,
                                   qel_core::layout::SizeProposal proposal) override;
    void place(qel_core::layout::LayoutHost& host, const std::vector<qel_core::NodeId>& children,
               qel_core::layout::Rect bounds) override;

private:
    qel_core::layout::Size control_size(qel_core::layout::LayoutHost& host, qel_core::NodeId control,
                                        std::optional<double> width);
    std::optional<double> control_width_;
    std::uint64_t row_key_;
};

}  // namespace qel_piece_settings
