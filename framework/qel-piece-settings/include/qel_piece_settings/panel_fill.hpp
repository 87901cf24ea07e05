#pragma once
// The width a page slot's content is laid out at. A page slot sits in a host widget that the
// preferences page sizes; the GTK side reports the width the host was given and sends the panel a
// fill event, and the panel lays the slot's content out again at that width.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "qel_core/layout/layout.hpp"
#include "qel_core/tree/node_id.hpp"

namespace qel_piece_settings {

// The widths the slot hosts of this thread were last given, by slot id.
void report_slot_width(std::uint64_t slot_id, double width);
void forget_slot_width(std::uint64_t slot_id);
std::optional<double> reported_slot_width(std::uint64_t slot_id);

// A page slot of one panel: the width its content is laid out at (none until a fill event brought
// one: the offered width then) and its node once mounted.
struct SlotRecord {
    std::uint64_t slot_id = 0;
    std::optional<double> reported_width;
    std::optional<qel_core::NodeId> node;
};
using PageSlotList = std::shared_ptr<std::vector<std::shared_ptr<SlotRecord>>>;

// The fill event: a payload naming a slot id refreshes that page slot, any other payload every
// page slot. A refreshed record takes the width reported now (none when it was forgotten) and its
// node, when mounted, is laid out again.
void refresh_page_slots(const PageSlotList& slots, std::string_view payload);

// A page slot's layout: its one child is measured and placed at the record's width, or at the
// offered width while none was reported.
class PageSlotLayout final : public qel_core::layout::Layout {
public:
    explicit PageSlotLayout(std::shared_ptr<SlotRecord> record) : record_(std::move(record)) {}
    qel_core::layout::Size measure(qel_core::layout::LayoutHost& host, const std::vector<qel_core::NodeId>& children,
                                   qel_core::layout::SizeProposal proposal) override;
    void place(qel_core::layout::LayoutHost& host, const std::vector<qel_core::NodeId>& children,
               qel_core::layout::Rect bounds) override;

private:
    std::shared_ptr<SlotRecord> record_;
};

}  // namespace qel_piece_settings
