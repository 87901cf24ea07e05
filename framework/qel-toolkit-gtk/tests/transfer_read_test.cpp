// Reading dropped data: the framework's payload arrives as the items it encodes, foreign data as one
// item of the chosen type, and anything malformed, too large or cut off is refused whole.

#include <gio/gio.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/transfer.hpp"
#include "qel_test/main_loop.hpp"

namespace qel_toolkit_gtk {
namespace {

namespace spec_transfer = qel_spec::transfer;
using transfer::DroppedItems;

spec_transfer::Bytes bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Reads `data` as dropped under `mime_type` and waits for the answer.
DroppedItems read_drop(const spec_transfer::Bytes& data, std::string mime_type,
                       std::size_t max_bytes = transfer::kMaxDropBytes, bool cancelled = false) {
    qel::GBytesHandle bytes(g_bytes_new(data.data(), data.size()));
    ObjectRef stream = ObjectRef::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    ObjectRef cancellable = ObjectRef::adopt(g_cancellable_new());
    if (cancelled) g_cancellable_cancel(cancellable.as<GCancellable>());
    std::optional<DroppedItems> answer;
    transfer::read_dropped_stream(
        stream.as<GInputStream>(), std::move(mime_type), cancellable.as<GCancellable>(),
        [&](DroppedItems items) { answer = std::move(items); }, max_bytes);
    EXPECT_TRUE(qel_test::wait_until("the dropped data read", [&] { return answer.has_value(); }));
    return answer.value_or(std::unexpected(std::string("no answer")));
}

TEST(DroppedData, TheFrameworkPayloadArrivesAsItsItems) {
    spec_transfer::TransferItem first;
    first.representations.emplace_back("text/plain", bytes_of("hello"));
    first.representations.emplace_back("application/x-card", bytes_of("\x01\x02"));
    spec_transfer::TransferItem second;
    second.representations.emplace_back("text/plain", bytes_of("world"));
    const std::vector<spec_transfer::TransferItem> items{first, second};
    std::optional<spec_transfer::Bytes> payload = spec_transfer::encode_items(items);
    ASSERT_TRUE(payload);

    DroppedItems dropped = read_drop(*payload, std::string(spec_transfer::kTransferMimeType));
    ASSERT_TRUE(dropped) << dropped.error();
    EXPECT_EQ(*dropped, items);
}

TEST(DroppedData, ForeignDataIsOneItemOfTheChosenType) {
    DroppedItems dropped = read_drop(bytes_of("file:///tmp/a\r\n"), "text/uri-list");
    ASSERT_TRUE(dropped) << dropped.error();
    ASSERT_EQ(dropped->size(), 1u);
    ASSERT_EQ(dropped->front().representations.size(), 1u);
    EXPECT_EQ(dropped->front().representations.front().mime_type, "text/uri-list");
    EXPECT_EQ(*dropped->front().representations.front().data, bytes_of("file:///tmp/a\r\n"));
}

TEST(DroppedData, MalformedOversizedOrCancelledDropsAreRefused) {
    spec_transfer::Bytes truncated = bytes_of("QELDND");
    truncated.push_back(0);
    truncated.push_back(1);
    truncated.push_back(5);  // claims items that never come
    const std::string payload_type(spec_transfer::kTransferMimeType);
    EXPECT_FALSE(read_drop(truncated, payload_type));
    EXPECT_FALSE(read_drop(bytes_of("not a payload at all"), payload_type));

    // The cap counts every byte: exactly the limit is taken, one more is not.
    const spec_transfer::Bytes ten(10, 'x');
    EXPECT_TRUE(read_drop(ten, "text/plain", 10));
    EXPECT_FALSE(read_drop(spec_transfer::Bytes(11, 'x'), "text/plain", 10));
    // Larger than one read chunk, so the cap applies across chunks.
    const std::size_t big = transfer::kReadChunk * 2 + 7;
    EXPECT_TRUE(read_drop(spec_transfer::Bytes(big, 'y'), "text/plain", big));
    EXPECT_FALSE(read_drop(spec_transfer::Bytes(big + 1, 'y'), "text/plain", big));

    // The time limit cancels the read.
    EXPECT_FALSE(read_drop(ten, "text/plain", transfer::kMaxDropBytes, true));
}

}  // namespace
}  // namespace qel_toolkit_gtk
