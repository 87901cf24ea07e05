// Slot records, the widths their hosts report, and the layouts of the slot and panel elements.

#include "qel_piece_settings/slots.hpp"

#include <map>

#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_piece_settings/panel.hpp"
#include "qel_pieces/sources.hpp"

namespace qel_piece_settings {

namespace {

struct SlotWidthEntry {
    WidthReportGuard guard;
    std::optional<double> width;
};

struct SlotTables {
    std::map<std::uint64_t, std::weak_ptr<SlotRecord>> records;
    std::map<std::uint64_t, SlotWidthEntry> widths;
};

SlotTables& slot_tables() {
    thread_local SlotTables tables;
    return tables;
}

}  // namespace

void remember_slot_record(const std::shared_ptr<SlotRecord>& record) {
    auto& records = slot_tables().records;
    std::erase_if(records, [](const auto& entry) { return entry.second.expired(); });
    records[record->slot_id] = record;
}

std::shared_ptr<SlotRecord> slot_record(std::uint64_t slot_id) {
    auto& records = slot_tables().records;
    auto found = records.find(slot_id);
    return found == records.end() ? nullptr : found->second.lock();
}

std::optional<double> accept_slot_width(std::uint64_t slot_id, double width) {
    SlotWidthEntry& entry = slot_tables().widths[slot_id];
    std::optional<double> passed = entry.guard.accept(width);
    if (passed) entry.width = passed;
    return passed;
}

std::optional<double> reported_slot_width(std::uint64_t slot_id) {
    auto& widths = slot_tables().widths;
    auto found = widths.find(slot_id);
    return found == widths.end() ? std::nullopt : found->second.width;
}

void forget_slot_width(std::uint64_t slot_id) { slot_tables().widths.erase(slot_id); }

bool apply_slot_fill(std::uint64_t slot_id) {
    std::shared_ptr<SlotRecord> record = slot_record(slot_id);
    std::optional<double> width = reported_slot_width(slot_id);
    if (!record || !width) return false;
    record->reported_width = width;
    if (record->node && qel_core::tree::contains(*record->node)) qel_core::tree::mark_needs_layout(*record->node);
    return true;
}

qel_core::NodeId mount_slot_piece(const PanelBuildContext::SlotRequest& request, const qel_core::NodeId& panel) {
    std::shared_ptr<SlotRecord> record = request.record;
    if (!record)
        record = std::make_shared<SlotRecord>(SlotRecord{request.slot_id, std::nullopt, std::nullopt, request.mode});
    qel_core::NodeId slot = qel_core::tree::mount_element_with_layout(
        panel, kSlotKind, qel_core::AnyValue(SlotProps{record->slot_id, record->mode}),
        std::make_shared<SlotLayout>(record), {}, false);
    record->node = slot;
    remember_slot_record(record);
    if (request.element_id) qel_core::tree::set_element_id(slot, std::string(request.element_id->text()));
    if (request.content && *request.content) qel_pieces::build(std::move(*request.content), slot);
    if (request.handler) {
        Action handler = request.handler;
        qel_pieces::enable_tap(slot);
        qel_pieces::attach_handler(slot, [handler](const qel_core::NativeEvent& event) {
            if (event.kind == qel_core::EventKind::Tap) (*handler)();
        });
    }
    return slot;
}

qel_core::layout::Size SlotLayout::measure(qel_core::layout::LayoutHost& host,
                                           const std::vector<qel_core::NodeId>& children,
                                           qel_core::layout::SizeProposal proposal) {
    if (children.empty()) return {1, 1};
    if (record_->mode != SlotMode::Page) return host.measure_child(children.front(), {});
    std::optional<double> width = record_->reported_width ? record_->reported_width : proposal.width;
    qel_core::layout::Size child = host.measure_child(children.front(), {width, std::nullopt});
    return {width.value_or(child.width), child.height};
}

void SlotLayout::place(qel_core::layout::LayoutHost& host, const std::vector<qel_core::NodeId>& children,
                       qel_core::layout::Rect bounds) {
    if (children.empty()) return;
    host.place_child(children.front(), {0, 0, bounds.width, bounds.height});
}

qel_core::layout::Size PanelLayout::measure(qel_core::layout::LayoutHost& host,
                                            const std::vector<qel_core::NodeId>& children,
                                            qel_core::layout::SizeProposal proposal) {
    for (const qel_core::NodeId& child : children) host.measure_child(child, {});
    return host.measure_self(proposal);
}

void PanelLayout::place(qel_core::layout::LayoutHost& host, const std::vector<qel_core::NodeId>& children,
                        qel_core::layout::Rect) {
    for (const qel_core::NodeId& child : children) {
        qel_core::layout::Size size = host.measure_child(child, {});
        host.place_child(child, {0, 0, size.width, size.height});
    }
}

}  // namespace qel_piece_settings
