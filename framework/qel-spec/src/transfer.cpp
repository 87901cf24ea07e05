#include "qel_spec/transfer.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "qel_spec/text.hpp"

namespace qel_spec {

namespace transfer {

namespace {

constexpr std::uint8_t kMagic[8] = {'Q', 'E', 'L', 'D', 'N', 'D', 0x00, 0x01};

bool is_mime_byte(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$&+-./^_").find(c) != std::string_view::npos;
}

void put_u32(Bytes& out, std::size_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Reads the payload front to back; every read checks what remains.
class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t remaining() const { return bytes_.size() - offset_; }
    std::optional<std::uint32_t> u32() {
        if (remaining() < 4) return std::nullopt;
        const std::uint8_t* p = bytes_.data() + offset_;
        offset_ += 4;
        return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
               (std::uint32_t{p[3]} << 24);
    }
    std::span<const std::uint8_t> take(std::size_t length) {
        std::span<const std::uint8_t> part = bytes_.subspan(offset_, length);  // callers check `remaining`
        offset_ += length;
        return part;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
};

bool repeats_type(const TransferItem& item, std::string_view mime_type) {
    return std::any_of(item.representations.begin(), item.representations.end(),
                       [&](const Representation& r) { return r.mime_type == mime_type; });
}

}  // namespace

bool is_valid_mime_type(std::string_view mime_type) {
    if (mime_type.empty() || mime_type.size() > kMaxMimeLength || mime_type == kTransferMimeType) return false;
    if (!std::all_of(mime_type.begin(), mime_type.end(), is_mime_byte)) return false;
    std::size_t slash = mime_type.find('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == mime_type.size()) return false;
    return mime_type.find('/', slash + 1) == std::string_view::npos;
}

std::optional<Bytes> encode_items(const std::vector<TransferItem>& items) {
    if (items.empty() || items.size() > kMaxItems) return std::nullopt;
    Bytes out(std::begin(kMagic), std::end(kMagic));
    put_u32(out, items.size());
    for (const TransferItem& item : items) {
        const auto& representations = item.representations;
        if (representations.empty() || representations.size() > kMaxRepresentations) return std::nullopt;
        put_u32(out, representations.size());
        for (std::size_t i = 0; i < representations.size(); ++i) {
            const Representation& r = representations[i];
            const Bytes& data = r.data ? *r.data : Bytes{};
            if (!is_valid_mime_type(r.mime_type)) return std::nullopt;
            auto earlier = representations.begin() + static_cast<std::ptrdiff_t>(i);
            if (std::any_of(representations.begin(), earlier,
                            [&](const Representation& e) { return e.mime_type == r.mime_type; })) {
                return std::nullopt;
            }
            // Checked piece by piece so that no sum can overflow.
            std::size_t room = kMaxPayload - out.size();
            if (room < 8 || room - 8 < r.mime_type.size() || room - 8 - r.mime_type.size() < data.size()) {
                return std::nullopt;
            }
            put_u32(out, r.mime_type.size());
            put_u32(out, data.size());
            out.insert(out.end(), r.mime_type.begin(), r.mime_type.end());
            out.insert(out.end(), data.begin(), data.end());
        }
    }
    return out;
}

std::optional<std::vector<TransferItem>> decode_items(std::span<const std::uint8_t> payload) {
    if (payload.size() < sizeof kMagic || payload.size() > kMaxPayload) return std::nullopt;
    if (std::memcmp(payload.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
    Cursor in(payload);
    in.take(sizeof kMagic);
    auto count = in.u32();
    if (!count || *count == 0 || *count > kMaxItems) return std::nullopt;
    std::vector<TransferItem> items;
    items.reserve(*count);
    for (std::uint32_t i = 0; i < *count; ++i) {
        auto representation_count = in.u32();
        if (!representation_count || *representation_count == 0 || *representation_count > kMaxRepresentations) {
            return std::nullopt;
        }
        TransferItem item;
        for (std::uint32_t k = 0; k < *representation_count; ++k) {
            auto mime_length = in.u32();
            auto data_length = in.u32();
            if (!mime_length || !data_length || *mime_length > kMaxMimeLength) return std::nullopt;
            if (in.remaining() < *mime_length) return std::nullopt;
            auto mime_bytes = in.take(*mime_length);
            std::string_view mime(reinterpret_cast<const char*>(mime_bytes.data()), mime_bytes.size());
            if (!is_valid_utf8(mime) || !is_valid_mime_type(mime) || repeats_type(item, mime)) return std::nullopt;
            if (in.remaining() < *data_length) return std::nullopt;
            auto data = in.take(*data_length);
            item.representations.emplace_back(std::string(mime), Bytes(data.begin(), data.end()));
        }
        items.push_back(std::move(item));
    }
    if (in.remaining() != 0) return std::nullopt;
    return items;
}

std::vector<std::string> offered_types(const std::vector<TransferItem>& items) {
    std::vector<std::string> types;
    for (const TransferItem& item : items) {
        for (const Representation& r : item.representations) {
            if (std::find(types.begin(), types.end(), r.mime_type) == types.end()) types.push_back(r.mime_type);
        }
    }
    return types;
}

}  // namespace transfer

DropOperation DropTarget::accepted_operation(const DropOffer& offer) const {
    DropOperation operation = kDropNone;
    if (auto decider = decide; decider && *decider) {
        operation = (*decider)(offer);
    } else {
        bool wanted = std::any_of(offer.mime_types.begin(), offer.mime_types.end(), [&](const std::string& type) {
            return std::find(accepted_types.begin(), accepted_types.end(), type) != accepted_types.end();
        });
        if (wanted) operation = kDropCopy;
    }
    if (operation == kDropNone) return kDropNone;
    bool offered = std::find(offer.operations.begin(), offer.operations.end(), operation) != offer.operations.end();
    return offered ? operation : kDropNone;
}

namespace {

// Clears the flag and runs the leave callback when it was set. The flag changes before any
// callback runs, so a callback that hovers or leaves again sees the new state.
void end_hover(const std::shared_ptr<bool>& hovering, const DropTarget::Callback<void()>& on_leave) {
    bool was = hovering && std::exchange(*hovering, false);
    if (was && on_leave && *on_leave) (*on_leave)();
}

}  // namespace

DropOperation DropTarget::hover(const DropOffer& offer) const {
    auto flag = hovering;
    DropOperation operation = accepted_operation(offer);
    if (operation == kDropNone) {
        end_hover(flag, on_leave);
        return kDropNone;
    }
    bool was = flag && std::exchange(*flag, true);
    if (!was) {
        if (auto enter = on_enter; enter && *enter) (*enter)(offer);
    }
    return operation;
}

bool DropTarget::drop(const DropOffer& offer, std::vector<transfer::TransferItem> items) const {
    auto flag = hovering;
    auto leave_callback = on_leave;
    DropOperation operation = accepted_operation(offer);
    if (operation == kDropNone) {
        end_hover(flag, leave_callback);
        return false;
    }
    bool result = false;
    if (auto callback = on_drop; callback && *callback) {
        result = (*callback)(std::move(items), offer.x, offer.y, offer.from_this_app, operation);
    }
    end_hover(flag, leave_callback);
    return result;
}

void DropTarget::leave() const { end_hover(hovering, on_leave); }

}  // namespace qel_spec
