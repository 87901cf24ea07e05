#pragma once
// Drag and drop of the framework's transfer items. A drag source offers every item encoded under
// "application/vnd.qel.transfer" and the first item's representations under their own types; a
// drop target asks the core's description whether it takes what is offered and reads the dropped
// data asynchronously. Dropped bytes come from any program: they are read with a size cap and a
// time limit and decoded strictly, and anything that fails is refused whole.

#include "qel_spec/transfer.hpp"

#include <gtk/gtk.h>

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel_toolkit_gtk::transfer {

inline constexpr std::size_t kReadChunk = 65536;
inline constexpr std::size_t kMaxDropBytes = 67108864;
inline constexpr unsigned kReadTimeoutSeconds = 30;

// Items for a drag started at (x, y) of the view; none starts no drag.
using ItemProvider =
    std::shared_ptr<const std::function<std::optional<std::vector<qel_spec::transfer::TransferItem>>(double, double)>>;

// What the view offers when a drag starts on it: none when there are no items or they cannot be
// encoded. A new reference.
GdkContentProvider* drag_content(const std::vector<qel_spec::transfer::TransferItem>& items);

// Makes `view` a drag source of the provider's items (copy only).
void add_drag_source(GtkWidget* view, ItemProvider provider);
// Makes `view` a drop target for `target`'s types and the framework's payload (copy only).
void enable_drop_target(GtkWidget* view, qel_spec::DropTarget target);

using DroppedItems = std::expected<std::vector<qel_spec::transfer::TransferItem>, std::string>;

// Reads `stream` to its end in chunks of `kReadChunk` on the default main context, then hands the
// items to `done`: the framework's payload decoded when `mime_type` is the transfer type, else one
// item with one representation of that type. More than `max_bytes`, a read error, an undecodable
// payload or `cancellable` cancelled (the time limit) give an error and no items.
void read_dropped_stream(GInputStream* stream, std::string mime_type, GCancellable* cancellable,
                         std::function<void(DroppedItems)> done, std::size_t max_bytes = kMaxDropBytes);

}  // namespace qel_toolkit_gtk::transfer
