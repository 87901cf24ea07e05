#pragma once
// Drag-and-drop payloads between Qel apps, and the toolkit-independent decision whether a drop
// target takes an offer.
//
// A payload (MIME type "application/vnd.qel.transfer") is the magic "QELDND", 0x00, version 0x01,
// then an item count (1..256) and the items; each item a representation count (1..32) and its
// representations; each representation the MIME type's length (below 256), the data length, the
// MIME type and the data. Integers are unsigned 32-bit little-endian; the whole payload is at most
// 64 MiB and nothing follows the last item.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel_spec {

namespace transfer {

inline constexpr std::string_view kTransferMimeType = "application/vnd.qel.transfer";
inline constexpr std::size_t kMaxItems = 256;
inline constexpr std::size_t kMaxRepresentations = 32;
inline constexpr std::size_t kMaxMimeLength = 255;
inline constexpr std::size_t kMaxPayload = 64 * 1024 * 1024;

using Bytes = std::vector<std::uint8_t>;

struct Representation {
    std::string mime_type;
    // Immutable once made; copies of an item share it. Never null.
    std::shared_ptr<const Bytes> data = std::make_shared<const Bytes>();

    Representation() = default;
    Representation(std::string mime, Bytes bytes)
        : mime_type(std::move(mime)), data(std::make_shared<const Bytes>(std::move(bytes))) {}

    friend bool operator==(const Representation& a, const Representation& b) {
        return a.mime_type == b.mime_type && *a.data == *b.data;
    }
};

struct TransferItem {
    std::vector<Representation> representations;
    friend bool operator==(const TransferItem&, const TransferItem&) = default;
};

// 1 to 255 bytes of ASCII letters, digits and ! # $ & + - . / ^ _ with exactly one "/", neither
// first nor last (so no parameters and no blanks), and not the transfer type itself.
bool is_valid_mime_type(std::string_view mime_type);

// None when the list breaks a rule of the format.
std::optional<Bytes> encode_items(const std::vector<TransferItem>& items);
// None when the bytes break any rule; never a partial list.
std::optional<std::vector<TransferItem>> decode_items(std::span<const std::uint8_t> payload);
// The distinct MIME types of all representations, in first-seen order.
std::vector<std::string> offered_types(const std::vector<TransferItem>& items);

}  // namespace transfer

// What a drop does with the items: nothing (refused) or copy them.
enum class DropOperation : std::uint8_t { None = 0, Copy = 1 };
inline constexpr DropOperation kDropNone = DropOperation::None;
inline constexpr DropOperation kDropCopy = DropOperation::Copy;

struct DropOffer {
    std::vector<std::string> mime_types;
    std::vector<DropOperation> operations;
    double x = 0;  // in the target widget
    double y = 0;
    bool from_this_app = false;
};

struct DropTarget {
    template <class Signature>
    using Callback = std::shared_ptr<const std::function<Signature>>;

    std::vector<std::string> accepted_types;
    // Replaces `accepted_types` when present.
    Callback<DropOperation(const DropOffer&)> decide;
    Callback<void(const DropOffer&)> on_enter;
    Callback<void()> on_leave;
    // Given the items, the offer's position and from_this_app flag and the operation; its answer is
    // the drop's result.
    Callback<bool(std::vector<transfer::TransferItem>, double, double, bool, DropOperation)> on_drop;
    // Shared, so that copies of the target see one hover state.
    std::shared_ptr<bool> hovering = std::make_shared<bool>(false);

    // The operation taken (kDropNone when refused); starts or ends hovering, running `on_enter` or
    // `on_leave` on the change.
    DropOperation hover(const DropOffer& offer) const;
    // Runs `on_drop` when the offer is taken; hovering ends either way. False when refused.
    bool drop(const DropOffer& offer, std::vector<transfer::TransferItem> items) const;
    // Ends hovering, running `on_leave` when it was on.
    void leave() const;

private:
    DropOperation accepted_operation(const DropOffer& offer) const;
};

}  // namespace qel_spec
