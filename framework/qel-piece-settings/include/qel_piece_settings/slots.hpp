#pragma once
// Slots: places in the settings panel whose content is built from ordinary pieces (a row's control,
// a slot row's body, a page's extra content, a subpage). Each is an element of kind
// "qel-piece-settings.slot" under the panel element; the native side moves its widget to its place
// and tells the panel, through a fill event, the width that place was given. The slot's record
// keeps that width so the slot's content is laid out for it.

#include "qel_core/layout/layout.hpp"
#include "qel_core/tree/node_id.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qel_piece_settings {

// What a slot holds: a row's control, the body of a slot row or a page's content (laid out for the
// width its host reports), or no content at all, only an element id and a handler (its widget is
// never shown).
enum class SlotMode : std::uint8_t { Row = 0, Page = 1, WithoutContent = 2 };

struct SlotRecord {
    std::uint64_t slot_id = 0;
    // The width the slot's host reported last; none until the first report.
    std::optional<double> reported_width;
    // None until the slot element is mounted.
    std::optional<qel_core::NodeId> node;
    SlotMode mode = SlotMode::Row;
};

// The record of a mounted slot by its id; none for a slot not mounted or already gone. The table
// holds records weakly: the slot's holders (its layout, its build) keep them alive.
std::shared_ptr<SlotRecord> slot_record(std::uint64_t slot_id);
void remember_slot_record(const std::shared_ptr<SlotRecord>& record);

// The widths reported by slot hosts, per slot id. A width equal to the last one reports nothing,
// and a width flipping between two values (a scrollbar that comes and goes as the content gets
// narrower and taller) settles on the narrower one; answers the width to pass on, if any.
std::optional<double> accept_slot_width(std::uint64_t slot_id, double width);
std::optional<double> reported_slot_width(std::uint64_t slot_id);
void forget_slot_width(std::uint64_t slot_id);

// The panel's answer to a fill event: the slot's record takes the reported width and the slot is
// laid out again. False for an unknown slot or one without a report.
bool apply_slot_fill(std::uint64_t slot_id);

// A slot element takes the box it is given; its one child fills it. A page slot lays its child out
// for the width its host reported (or the proposed one before any report).
class SlotLayout final : public qel_core::layout::Layout {
public:
    explicit SlotLayout(std::shared_ptr<SlotRecord> record) : record_(std::move(record)) {}
    qel_core::layout::Size measure(qel_core::layout::LayoutHost& host, const std::vector<qel_core::NodeId>& children,
                                   qel_core::layout::SizeProposal proposal) override;
    void place(qel_core::layout::LayoutHost& host, const std::vector<qel_core::NodeId>& children,
               qel_core::layout::Rect bounds) override;

private:
    std::shared_ptr<SlotRecord> record_;
};

// The panel element: its slots are shown inside the panel's native widgets, so their frames only
// give them a size; the panel itself measures as its native view does.
class PanelLayout final : public qel_core::layout::Layout {
public:
    qel_core::layout::Size measure(qel_core::layout::LayoutHost& host, const std::vector<qel_core::NodeId>& children,
                                   qel_core::layout::SizeProposal proposal) override;
    void place(qel_core::layout::LayoutHost& host, const std::vector<qel_core::NodeId>& children,
               qel_core::layout::Rect bounds) override;
};

}  // namespace qel_piece_settings
