// Page slots laid out at the width their host was given.

#include "qel_piece_settings/panel_fill.hpp"

#include <unordered_map>

#include "qel_core/tree/functions.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_piece_settings/panel.hpp"

namespace qel_piece_settings {

namespace {

std::unordered_map<std::uint64_t, double>& reported_widths() {
    thread_local std::unordered_map<std::uint64_t, double> widths;
    return widths;
}

}  // namespace

void report_slot_width(std::uint64_t slot_id, double width) { reported_widths()[slot_id] = width; }

void forget_slot_width(std::uint64_t slot_id) { reported_widths().erase(slot_id); }

std::optional<double> reported_slot_width(std::uint64_t slot_id) {
    auto found = reported_widths().find(slot_id);
    if (found == reported_widths().end()) return std::nullopt;
    return found->second;
}

void refresh_page_slots(const PageSlotList& slots, std::string_view payload) {
    std::optional<std::uint64_t> wanted = parse_event_number(payload);
    // Copied first: laying a slot out again may build or retire slots of the same panel.
    std::vector<std::shared_ptr<SlotRecord>> records = *slots;
    for (const std::shared_ptr<SlotRecord>& record : records) {
        if (wanted && record->slot_id != *wanted) continue;
        record->reported_width = reported_slot_width(record->slot_id);
        if (record->node && qel_core::tree::contains(*record->node)) qel_core::tree::invalidate_node(*record->node);
    }
}

qel_core::layout::Size PageSlotLayout::measure(qel_core::layout::LayoutHost& host,
                                               const std::vector<qel_core::NodeId>& children,
                                               qel_core::layout::SizeProposal proposal) {
    std::optional<double> width = record_->reported_width ? record_->reported_width : proposal.width;
    if (children.empty()) return {proposal.width.value_or(0), 0};
    qel_core::layout::Size content = host.measure_child(children.front(), {width, std::nullopt});
    return {proposal.width.value_or(content.width), content.height};
}

void PageSlotLayout::place(qel_core::layout::LayoutHost& host, const std::vector<qel_core::NodeId>& children,
                           qel_core::layout::Rect bounds) {
    if (children.empty()) return;
    double width = record_->reported_width.value_or(bounds.width);
    qel_core::layout::Size content = host.measure_child(children.front(), {width, std::nullopt});
    host.place_child(children.front(), {0, 0, width, content.height});
}

}  // namespace qel_piece_settings
