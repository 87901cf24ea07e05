// Turning the core's queued row changes into GTK splices: pure arithmetic, kept apart from the
// widgets so that it is checked without a display.

#include <limits>

#include "qel_toolkit_gtk/list_view.hpp"

namespace qel_toolkit_gtk {

namespace {

constexpr std::uint64_t kMaxPosition = std::numeric_limits<std::uint32_t>::max();

void splice_insert(std::vector<ListSplice>& splices, std::uint32_t at) {
    if (!splices.empty()) {
        ListSplice& last = splices.back();
        if (last.removed == 0 && (at == last.position || at == last.position + last.added)) {
            ++last.added;
            return;
        }
    }
    splices.push_back({at, 0, 1});
}

void splice_remove(std::vector<ListSplice>& splices, std::uint32_t at) {
    if (!splices.empty()) {
        ListSplice& last = splices.back();
        if (last.added == 0 && at == last.position) {
            ++last.removed;
            return;
        }
        if (last.added == 0 && at + 1 == last.position) {
            last.position = at;
            ++last.removed;
            return;
        }
    }
    splices.push_back({at, 1, 0});
}

}  // namespace

std::optional<std::vector<ListSplice>> deltas_to_splices(std::uint64_t shown, std::span<const ListDelta> deltas,
                                                         std::uint64_t source_count) {
    std::vector<ListSplice> splices;
    std::uint64_t count = shown;
    for (const ListDelta& delta : deltas) {
        switch (delta.kind) {
            case ListDelta::Kind::Insert:
                if (delta.index > count || delta.index > kMaxPosition) return std::nullopt;
                splice_insert(splices, static_cast<std::uint32_t>(delta.index));
                ++count;
                break;
            case ListDelta::Kind::Remove:
                if (delta.index >= count) return std::nullopt;
                splice_remove(splices, static_cast<std::uint32_t>(delta.index));
                --count;
                break;
            case ListDelta::Kind::Move:
                if (delta.index >= count || delta.index2 >= count) return std::nullopt;
                if (delta.index == delta.index2) break;
                splice_remove(splices, static_cast<std::uint32_t>(delta.index));
                splice_insert(splices, static_cast<std::uint32_t>(delta.index2));
                break;
        }
    }
    if (count != source_count) return std::nullopt;
    return splices;
}

}  // namespace qel_toolkit_gtk
