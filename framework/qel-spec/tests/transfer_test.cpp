#include "qel_spec/transfer.hpp"

#include <random>

#include <gtest/gtest.h>

namespace qel_spec {
namespace {

using transfer::Bytes;
using transfer::Representation;
using transfer::TransferItem;

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

TransferItem item(std::vector<std::pair<std::string, std::string>> representations) {
    TransferItem out;
    for (auto& [mime, data] : representations) out.representations.emplace_back(mime, bytes(data));
    return out;
}

TEST(Transfer, OneItemRoundTripsInTheDocumentedLayout) {
    std::vector<TransferItem> items{item({{"text/plain", "abc"}})};
    std::optional<Bytes> payload = transfer::encode_items(items);
    ASSERT_TRUE(payload);
    Bytes expected =
        bytes(std::string_view("QELDND\0\1"
                               "\1\0\0\0"
                               "\1\0\0\0"
                               "\12\0\0\0"
                               "\3\0\0\0",
                               24));
    Bytes tail = bytes("text/plainabc");
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(payload->size(), 37u);
    EXPECT_EQ(*payload, expected);
    EXPECT_EQ(transfer::decode_items(*payload), items);

    // Copies of an item share their data.
    TransferItem copy = items[0];
    EXPECT_EQ(copy.representations[0].data.get(), items[0].representations[0].data.get());
}

TEST(Transfer, EncodingRefusesListsThatBreakARule) {
    std::vector<TransferItem> many(257, item({{"text/plain", ""}}));
    TransferItem thirty_three;
    for (int i = 0; i < 33; ++i) thirty_three.representations.emplace_back("x/t" + std::to_string(i), Bytes{});
    struct Case {
        const char* name;
        std::vector<TransferItem> items;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"no items", {}, false},
        {"257 items", many, false},
        {"256 items", std::vector<TransferItem>(256, item({{"text/plain", ""}})), true},
        {"item without representations", {TransferItem{}}, false},
        {"33 representations", {thirty_three}, false},
        {"type of 256 bytes", {item({{"a/" + std::string(254, 'b'), ""}})}, false},
        {"type of 255 bytes", {item({{"a/" + std::string(253, 'b'), ""}})}, true},
        {"no slash", {item({{"textplain", ""}})}, false},
        {"leading slash", {item({{"/plain", ""}})}, false},
        {"trailing slash", {item({{"text/", ""}})}, false},
        {"two slashes", {item({{"text/pl/ain", ""}})}, false},
        {"parameter", {item({{"text/plain;charset=utf-8", ""}})}, false},
        {"blank", {item({{"text/ plain", ""}})}, false},
        {"the transfer type itself", {item({{"application/vnd.qel.transfer", ""}})}, false},
        {"capitals and plus", {item({{"Text/Plain+xml", ""}})}, true},
        {"same type twice in one item", {item({{"text/plain", "a"}, {"text/plain", "b"}})}, false},
        {"same type in two items", {item({{"text/plain", "a"}}), item({{"text/plain", "b"}})}, true},
    };
    for (const Case& c : cases) {
        auto payload = transfer::encode_items(c.items);
        EXPECT_EQ(payload.has_value(), c.ok) << c.name;
        if (payload) {
            EXPECT_EQ(transfer::decode_items(*payload), c.items) << c.name;
        }
    }
}

TEST(Transfer, SixtyFourMebibytesExactlyIsTheLimitOnBothSides) {
    // 12 header bytes, 4 for the count, 8 for the lengths, 10 for the type.
    const std::size_t overhead = 12 + 4 + 8 + 10;
    std::vector<TransferItem> items{item({{"text/plain", ""}})};
    items[0].representations[0] = Representation("text/plain", Bytes(transfer::kMaxPayload - overhead, 'z'));
    std::optional<Bytes> payload = transfer::encode_items(items);
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->size(), transfer::kMaxPayload);
    EXPECT_TRUE(transfer::decode_items(*payload));

    items[0].representations[0] = Representation("text/plain", Bytes(transfer::kMaxPayload - overhead + 1, 'z'));
    EXPECT_FALSE(transfer::encode_items(items));
    // One byte more, with the data length to match, is refused by the reader too.
    Bytes larger = *payload;
    larger.push_back('z');
    larger[24] += 1;
    EXPECT_FALSE(transfer::decode_items(larger));
}

TEST(Transfer, DecodingRefusesMalformedPayloads) {
    const Bytes good = *transfer::encode_items({item({{"text/plain", "abc"}, {"image/png", "PNG"}})});
    auto patched = [&](std::size_t at, std::uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    Bytes extra = good;
    extra.push_back(0);
    struct Case {
        const char* name;
        Bytes payload;
    };
    const std::vector<Case> cases = {
        {"extra byte", extra},
        {"wrong version", patched(7, 2)},
        {"wrong magic", patched(0, 'q')},
        {"zero items", patched(8, 0)},
        {"257 items",
         [&] {
             Bytes b = patched(8, 1);
             b[9] = 1;
             return b;
         }()},
        {"two items declared, one present", patched(8, 2)},
        {"zero representations", patched(12, 0)},
        {"33 representations", patched(12, 33)},
        {"data length past the end", patched(20, 200)},
        {"type length past the end", patched(16, 250)},
        {"type length of 256",
         [&] {
             Bytes b = patched(16, 0);
             b[17] = 1;
             return b;
         }()},
        {"type not UTF-8", patched(26, 0xC3)},
        {"type invalid", patched(26, ' ')},
        {"repeated type",
         [&] {
             Bytes b = *transfer::encode_items({item({{"text/plain", "abc"}, {"text/plaim", "PNG"}})});
             b[b.size() - 4] = 'n';
             return b;
         }()},
        {"seven bytes", Bytes(good.begin(), good.begin() + 7)},
        {"header only", Bytes(good.begin(), good.begin() + 8)},
    };
    for (const Case& c : cases) EXPECT_FALSE(transfer::decode_items(c.payload)) << c.name;
    EXPECT_TRUE(transfer::decode_items(good));
}

TEST(Transfer, TruncatedAndRandomPayloadsNeverReadOutside) {
    const Bytes good = *transfer::encode_items({item({{"text/plain", "hello"}, {"text/uri-list", "file:///x"}}),
                                                item({{"image/png", std::string(300, 'p')}})});
    for (std::size_t length = 0; length < good.size(); ++length) {
        EXPECT_FALSE(transfer::decode_items(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length))))
            << length;
    }
    std::mt19937 random(99);
    for (int round = 0; round < 5000; ++round) {
        Bytes mutated = good;
        for (int k = 0; k < 4; ++k) mutated[random() % mutated.size()] = static_cast<std::uint8_t>(random());
        if (auto items = transfer::decode_items(mutated)) {
            EXPECT_EQ(transfer::encode_items(*items), mutated);
        }
        Bytes noise(8 + random() % 64);
        for (auto& b : noise) b = static_cast<std::uint8_t>(random());
        std::copy_n(good.begin(), 8, noise.begin());
        transfer::decode_items(noise);
    }
}

TEST(Transfer, OfferedTypesAreDistinctInFirstSeenOrder) {
    EXPECT_EQ(transfer::offered_types(
                  {item({{"text/plain", ""}, {"image/png", ""}}), item({{"image/png", ""}, {"text/html", ""}})}),
              (std::vector<std::string>{"text/plain", "image/png", "text/html"}));
}

class DropTargetTest : public ::testing::Test {
protected:
    DropTargetTest() {
        target.accepted_types = {"text/plain"};
        target.on_enter =
            std::make_shared<std::function<void(const DropOffer&)>>([this](const DropOffer&) { ++enters; });
        target.on_leave = std::make_shared<std::function<void()>>([this] { ++leaves; });
        target.on_drop =
            std::make_shared<std::function<bool(std::vector<TransferItem>, double, double, bool, DropOperation)>>(
                [this](std::vector<TransferItem> items, double x, double y, bool local, DropOperation operation) {
                    dropped = items.size();
                    where = {x, y};
                    from_here = local;
                    taken = operation;
                    return true;
                });
    }
    static DropOffer offer(std::vector<std::string> types, std::vector<DropOperation> operations = {kDropCopy}) {
        return DropOffer{std::move(types), std::move(operations), 3, 4, true};
    }

    DropTarget target;
    int enters = 0, leaves = 0;
    std::size_t dropped = 0;
    std::pair<double, double> where;
    bool from_here = false;
    DropOperation taken = kDropNone;
};

TEST_F(DropTargetTest, HoverEntersOnceAndLeavesOnRefusal) {
    EXPECT_EQ(target.hover(offer({"image/png", "text/plain"})), kDropCopy);
    EXPECT_EQ(target.hover(offer({"text/plain"})), kDropCopy);
    EXPECT_EQ(enters, 1);
    DropTarget copy = target;  // copies share the hover state
    EXPECT_EQ(copy.hover(offer({"image/png"})), kDropNone);
    EXPECT_EQ(leaves, 1);
    target.leave();
    EXPECT_EQ(leaves, 1);
    EXPECT_FALSE(*target.hovering);
}

TEST_F(DropTargetTest, OperationsMustOfferTheChosenOne) {
    EXPECT_EQ(target.hover(offer({"text/plain"}, {})), kDropNone);
    EXPECT_EQ(enters, 0);
    EXPECT_FALSE(target.drop(offer({"text/plain"}, {}), {item({{"text/plain", "x"}})}));
    EXPECT_EQ(dropped, 0u);

    // A decider replaces the accepted types.
    target.decide = std::make_shared<std::function<DropOperation(const DropOffer&)>>(
        [](const DropOffer& o) { return o.mime_types.empty() ? kDropNone : kDropCopy; });
    EXPECT_EQ(target.hover(offer({"image/png"})), kDropCopy);
    target.decide = std::make_shared<std::function<DropOperation(const DropOffer&)>>(
        [](const DropOffer&) { return DropOperation{7}; });
    EXPECT_EQ(target.hover(offer({"text/plain"})), kDropNone);
    EXPECT_EQ(leaves, 1);
}

TEST_F(DropTargetTest, DropDeliversItemsThenEndsHovering) {
    target.hover(offer({"text/plain"}));
    EXPECT_TRUE(target.drop(offer({"text/plain"}), {item({{"text/plain", "a"}}), item({{"text/plain", "b"}})}));
    EXPECT_EQ(dropped, 2u);
    EXPECT_EQ(where, (std::pair<double, double>{3, 4}));
    EXPECT_TRUE(from_here);
    EXPECT_EQ(taken, kDropCopy);
    EXPECT_EQ(leaves, 1);
    EXPECT_FALSE(*target.hovering);

    // Refused: no delivery, and leave only when hovering was on.
    EXPECT_FALSE(target.drop(offer({"image/png"}), {}));
    EXPECT_EQ(leaves, 1);
    target.on_enter.reset();
    target.on_drop.reset();
    target.hover(offer({"text/plain"}));
    EXPECT_FALSE(target.drop(offer({"text/plain"}), {}));  // no drop callback: nothing taken
    EXPECT_EQ(leaves, 2);
}

}  // namespace
}  // namespace qel_spec
