#include "qel_platform_linux/dbus_value.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "dbus_test_support.hpp"

namespace qel_platform_linux::dbus {
namespace {

using test::array_of;
using test::Bytes;
using test::nested;
using test::protocol_text;
using test::struct_of;
using test::V;
using test::variant_of_array;
using test::variant_of_struct;

Bytes encode(const V& value, ByteOrder order = ByteOrder::Little, std::size_t lead = 0) {
    WireWriter w(order);
    for (std::size_t i = 0; i < lead; ++i) w.put_u8(0xee);
    auto ok = encode_value(w, value, 0);
    EXPECT_TRUE(ok) << value << ": " << protocol_text(ok);
    return std::move(w).take();
}

std::expected<V, DbusError> decode(const Bytes& bytes, std::string_view type, ByteOrder order = ByteOrder::Little,
                                   std::size_t start = 0) {
    WireReader r(bytes, order);
    if (start) (void)r.read_bytes(start);
    auto v = decode_value(r, type, 0);
    if (v && r.position() != bytes.size()) ADD_FAILURE() << "decoding " << type << " left bytes unread";
    return v;
}

V dict_entry(V key, V value) { return V::DictEntry{std::move(key), std::move(value)}; }

// One value of every alternative and the containers in the shapes that stress alignment.
std::vector<V> sample_values() {
    std::vector<V> values = {
        V::Byte{0xfe},
        V::Bool{true},
        V::Bool{false},
        V::Int16{-2},
        V::UInt16{0xbeef},
        V::Int32{-123456},
        V::UInt32{0xdeadbeef},
        V::Int64{-0x123456789abcLL},
        V::UInt64{0xfedcba9876543210ULL},
        V::Double{-2.5e-300},
        V::String{""},
        V::String{"grüße ✓"},
        V::ObjectPath{"/"},
        V::ObjectPath{"/org/example/Item_2"},
        V::Signature{""},
        V::Signature{"a{sv}(iu)"},
        V::Array{"x", {}},
        V::Array{"s", {}},
        V::Array{"(yx)", {}},
        V::Array{"y", {V::Byte{1}, V::Byte{2}, V::Byte{3}}},
        V::Array{"t", {V::UInt64{1}, V::UInt64{2}}},
        V::Array{"as", {V::Array{"s", {V::String{"a"}, V::String{"bc"}}}, V::Array{"s", {}}}},
        V::Struct{{V::Byte{7}, V::Int64{9}, V::String{"x"}, V::Double{0.5}}},
        V::Struct{{V::Struct{{V::Byte{1}}}, V::Byte{2}, V::Struct{{V::UInt16{3}}}}},
        V::variant(V::Int32{5}),
        V::variant(V::variant(V::String{"deep"})),
        V::variant(V::Array{"{sv}", {}}),
        V::string_variant_dict({{"Name", V::String{"n"}},
                                {"Size", V::Struct{{V::Int32{1}, V::Int32{2}}}},
                                {"Nested", V::string_variant_dict({{"k", V::Bool{true}}})}}),
        V::Array{"{ua(ys)}",
                 {dict_entry(V::UInt32{1}, V::Array{"(ys)", {V::Struct{{V::Byte{1}, V::String{"one"}}}}}),
                  dict_entry(V::UInt32{2}, V::Array{"(ys)", {}})}},
        V::Array{"a{sv}", {V::string_variant_dict({}), V::string_variant_dict({{"a", V::Byte{1}}})}},
        V::bytes(Bytes{0, 1, 0xff}),
        V::FixedArray{std::vector<V::Bool>{{true}, {false}}},
        V::FixedArray{std::vector<std::int16_t>{-2, 3}},
        V::FixedArray{std::vector<std::uint32_t>{}},
        V::FixedArray{std::vector<double>{0.5, -1e300}},
        V::Struct{{V::Byte{1}, V::FixedArray{std::vector<std::int64_t>{-7}}}},
        V::Array{"ay", {V::bytes(Bytes{1}), V::bytes(Bytes{})}},
    };
    return values;
}

TEST(DbusValueTest, SignaturesOfValues) {
    struct Case {
        V value;
        std::string signature;
    };
    std::vector<Case> cases = {
        {V::Byte{}, "y"},
        {V::Bool{}, "b"},
        {V::Int16{}, "n"},
        {V::UInt16{}, "q"},
        {V::Int32{}, "i"},
        {V::UInt32{}, "u"},
        {V::Int64{}, "x"},
        {V::UInt64{}, "t"},
        {V::Double{}, "d"},
        {V::String{}, "s"},
        {V::ObjectPath{}, "o"},
        {V::Signature{}, "g"},
        {V::variant(V::Byte{}), "v"},
        {V::Array{"{sv}", {}}, "a{sv}"},
        {V::Struct{{V::Int32{}, V::Array{"s", {}}, V::variant(V::Byte{})}}, "(iasv)"},
        {dict_entry(V::String{}, V::Struct{{V::Byte{}}}), "{s(y)}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.signature(), c.signature) << c.value;
        EXPECT_TRUE(matches_signature(c.value, c.signature)) << c.value;
    }
}

TEST(DbusValueTest, MatchesSignatureRejectsNearMisses) {
    EXPECT_FALSE(matches_signature(V::Int32{}, "u"));
    EXPECT_FALSE(matches_signature(V::Int32{}, "ii"));
    EXPECT_FALSE(matches_signature(V::Array{"s", {}}, "ao"));
    EXPECT_FALSE(matches_signature(V::Struct{{V::Int32{}}}, "(ii)"));
    EXPECT_FALSE(matches_signature(V::Struct{{V::Int32{}, V::Int32{}}}, "(i)"));
    EXPECT_FALSE(matches_signature(V::Struct{}, "()"));
    EXPECT_FALSE(matches_signature(V::Struct{{V::Int32{}}}, "(i"));
    EXPECT_FALSE(matches_signature(dict_entry(V::String{}, V::Int32{}), "{su}"));
    EXPECT_FALSE(matches_signature(V::variant(V::Int32{}), "i"));
}

TEST(DbusValueTest, RoundTripsEveryValueInBothByteOrdersAtEveryOffset) {
    for (const auto& value : sample_values()) {
        std::string type = value.signature();
        for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
            for (std::size_t lead = 0; lead < 8; ++lead) {
                Bytes bytes = encode(value, order, lead);
                auto decoded = decode(bytes, type, order, lead);
                ASSERT_TRUE(decoded) << value << " at " << lead << ": " << protocol_text(decoded);
                EXPECT_EQ(*decoded, value) << "at offset " << lead;
            }
        }
    }
}

TEST(DbusValueTest, BigEndianDataReadsAsTheSameValues) {
    for (const auto& value : sample_values()) {
        Bytes little = encode(value, ByteOrder::Little);
        Bytes big = encode(value, ByteOrder::Big);
        auto a = decode(little, value.signature(), ByteOrder::Little);
        auto b = decode(big, value.signature(), ByteOrder::Big);
        ASSERT_TRUE(a && b) << value;
        EXPECT_EQ(*a, *b);
    }
    EXPECT_EQ(encode(V::Int32{0x01020304}, ByteOrder::Big), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(encode(V::Int32{0x01020304}, ByteOrder::Little), (Bytes{4, 3, 2, 1}));
}

TEST(DbusValueTest, EncodesExactBytes) {
    struct Case {
        const char* what;
        std::size_t lead;
        V value;
        Bytes bytes;
    };
    std::vector<Case> cases = {
        // The length word counts no padding; the padding to the element alignment is written even
        // when there are no elements.
        {"empty array of x", 0, V::Array{"x", {}}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"empty array of x after a byte", 1, V::Array{"x", {}}, {0, 0, 0, 0, 0, 0, 0}},
        {"array of x",
         0,
         V::Array{"x", {V::Int64{-1}}},
         {8, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
        {"struct after a byte", 1, V::Struct{{V::Byte{2}, V::Int32{3}}}, {0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}},
        {"bool", 1, V::Bool{true}, {0, 0, 0, 1, 0, 0, 0}},
        {"int16", 1, V::Int16{-2}, {0, 0xfe, 0xff}},
        {"double", 0, V::Double{1.0}, {0, 0, 0, 0, 0, 0, 0xf0, 0x3f}},
        {"string", 2, V::String{"ab"}, {0, 0, 2, 0, 0, 0, 'a', 'b', 0}},
        {"signature", 3, V::Signature{"ai"}, {2, 'a', 'i', 0}},
        {"variant", 0, V::variant(V::Int32{5}), {1, 'i', 0, 0, 5, 0, 0, 0}},
        {"dict a{yq}",
         0,
         V::Array{"{yq}", {dict_entry(V::Byte{1}, V::UInt16{2}), dict_entry(V::Byte{3}, V::UInt16{4})}},
         {12, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 3, 0, 4, 0}},
    };
    for (const auto& c : cases) {
        Bytes bytes = encode(c.value, ByteOrder::Little, c.lead);
        Bytes body(bytes.begin() + static_cast<std::ptrdiff_t>(c.lead), bytes.end());
        EXPECT_EQ(body, c.bytes) << c.what;
    }
}

TEST(DbusValueTest, ParsesCompleteTypes) {
    struct Case {
        std::string signature;
        std::string error;  // empty: `length` is expected
        std::size_t length = 0;
    };
    std::vector<Case> cases = {
        {"y", "", 1},
        {"ai", "", 2},
        {"a{sv}s", "", 5},
        {"(i(yy)a(s))u", "", 11},
        {"a{yv}", "", 5},
        {"aa{yv}", "", 6},
        {"a{ya{yv}}", "", 9},
        // A dict entry is only ever an array's element type.
        {"{yv}", "dict entry outside an array"},
        {"({yv})", "dict entry outside an array"},
        {"a({yv})", "dict entry outside an array"},
        {"a{y{yv}}", "dict entry outside an array"},
        {"", "empty signature"},
        {"a", "empty signature"},
        {"(", "unterminated struct in signature"},
        {"(ii", "unterminated struct in signature"},
        {"()", "empty struct in signature"},
        {"a{vs}", "dict entry key must be a basic type"},
        {"a{as}", "dict entry key must be a basic type"},
        {"a{", "dict entry key must be a basic type"},
        {"a{sii}", "dict entry must hold exactly two types"},
        {"a{s", "dict entry must hold exactly two types"},
        {"a{s}", "dict entry must hold exactly two types"},
        {"a{si", "dict entry must hold exactly two types"},
        {"ah", "unsupported type code 'h' in signature"},
        {")", "unsupported type code ')' in signature"},
        {"'", "unsupported type code '\\'' in signature"},
        {"\n", "unsupported type code '\\n' in signature"},
        {"é", "unsupported type code 'é' in signature"},
    };
    for (const auto& c : cases) {
        auto result = parse_complete_type(c.signature, 0);
        if (c.error.empty()) {
            ASSERT_TRUE(result) << c.signature << ": " << protocol_text(result);
            EXPECT_EQ(*result, c.length) << c.signature;
        } else {
            EXPECT_EQ(protocol_text(result), c.error) << c.signature;
        }
    }
    auto split = split_first_type("a{sv}(ii)");
    ASSERT_TRUE(split);
    EXPECT_EQ(split->first, "a{sv}");
    EXPECT_EQ(split->second, "(ii)");
}

std::string arrays(std::size_t n, std::string_view element) { return std::string(n, 'a') + std::string(element); }
std::string structs(std::size_t n, std::string_view inside) {
    return std::string(n, '(') + std::string(inside) + std::string(n, ')');
}

TEST(DbusValueTest, SignatureLimits) {
    struct Case {
        const char* what;
        std::string signature;
        std::string error;  // empty: valid
    };
    const std::vector<Case> cases = {
        {"empty", "", ""},
        {"32 arrays", arrays(32, "y"), ""},
        {"33 arrays", arrays(33, "y"), "signature nests more than 32 arrays"},
        {"32 structs", structs(32, "y"), ""},
        {"33 structs", structs(33, "y"), "signature nests more than 32 structs"},
        {"32 arrays of 32 structs", arrays(32, structs(32, "y")), ""},
        {"33 structs inside 32 arrays", arrays(32, structs(33, "y")), "signature nests more than 32 structs"},
        {"limits count per argument", arrays(32, "y") + arrays(32, "y"), ""},
        // Dict entries count towards neither limit, only towards the total of 64.
        {"32 structs in a dict entry", "a{y" + structs(32, "y") + "}", ""},
        {"65 containers", arrays(32, "{y" + structs(32, "y") + "}"), "signature nests too deeply"},
        {"dict entry at the top", "s{sv}", "dict entry outside an array"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(protocol_text(validate_signature(c.signature)), c.error.empty() ? "<success>" : c.error) << c.what;
    }
    EXPECT_TRUE(validate_signature(std::string(255, 'y')));
    EXPECT_EQ(protocol_text(validate_signature(std::string(256, 'y'))), "signature longer than 255 bytes");
    EXPECT_EQ(protocol_text(validate_signature("ii(")), "unterminated struct in signature");
}

TEST(DbusValueTest, ObjectPaths) {
    for (const char* good : {"/", "/a", "/org/example/Item_2", "/0"}) EXPECT_TRUE(is_valid_object_path(good)) << good;
    for (const char* bad : {"", "a", "/a/", "//", "/a//b", "/a-b", "/a.b", "/ä"}) {
        EXPECT_FALSE(is_valid_object_path(bad)) << bad;
    }
}

V nested_variants(std::size_t containers) {
    V value = V::Byte{1};
    for (std::size_t i = 0; i < containers; ++i) value = V::variant(std::move(value));
    return value;
}

Bytes nested_variant_bytes(std::size_t containers) {
    Bytes bytes;
    for (std::size_t i = 0; i < containers; ++i) bytes.insert(bytes.end(), {1, 'v', 0});
    bytes.insert(bytes.end(), {1, 'y', 0, 42});
    return bytes;
}

// The limits are those of the bus, which drops the whole connection of a peer that passes them.
TEST(DbusValueTest, ValueNestingLimit) {
    struct Case {
        const char* what;
        V value;
        std::string error;  // empty: encodes
    };
    const std::vector<Case> cases = {
        {"64 variants", nested_variants(64), ""},
        {"65 variants", nested_variants(65), "value nests too deeply"},
        {"32 arrays", nested(32, array_of), ""},
        {"33 arrays", nested(33, array_of), "signature nests more than 32 arrays"},
        {"compact bytes inside 31 arrays", nested(31, array_of, V::bytes(Bytes{1})), ""},
        {"compact bytes inside 32 arrays", nested(32, array_of, V::bytes(Bytes{1})),
         "signature nests more than 32 arrays"},
        {"32 structs", nested(32, struct_of), ""},
        {"33 structs", nested(33, struct_of), "signature nests more than 32 structs"},
        {"33 structs inside an array", array_of(nested(33, struct_of)), "signature nests more than 32 structs"},
        {"an empty array nesting 33", V::Array{arrays(32, "y"), {}}, "signature nests more than 32 arrays"},
        // A variant starts a signature of its own, but not a count of its own.
        {"32 arrays each in a variant", nested(32, variant_of_array), ""},
        {"33 arrays each in a variant", nested(33, variant_of_array), "value nests too deeply"},
        {"32 structs each in a variant", nested(32, variant_of_struct), ""},
        {"33 structs each in a variant", nested(33, variant_of_struct), "value nests too deeply"},
    };
    for (const auto& c : cases) {
        WireWriter w;
        EXPECT_EQ(protocol_text(encode_value(w, c.value, 0)), c.error.empty() ? "<success>" : c.error) << c.what;
    }

    EXPECT_TRUE(decode(nested_variant_bytes(63), "v"));  // the outer variant is read as the type itself
    EXPECT_EQ(protocol_text(decode(nested_variant_bytes(64), "v")), "value nests too deeply");
}

TEST(DbusValueTest, RefusesBadValuesWhenEncoding) {
    struct Case {
        const char* what;
        V value;
        std::string error;
    };
    std::vector<Case> cases = {
        {"item of the wrong type", V::Array{"s", {V::Int32{1}}}, "array item i does not match element signature s"},
        {"two element types", V::Array{"ss", {}}, "array element signature \"ss\" is not a single complete type"},
        {"no element type", V::Array{"", {}}, "empty signature"},
        {"bad element type", V::Array{"h", {}}, "unsupported type code 'h' in signature"},
        {"empty struct", V::Struct{}, "a struct needs at least one field"},
        {"variant key", V::Array{"{vy}", {}}, "dict entry key must be a basic type"},
        {"array key", V::Array{"{ayy}", {}}, "dict entry key must be a basic type"},
        // The bus drops the connection of a peer that sends a dict entry outside an array.
        {"dict entry at the top", dict_entry(V::String{"k"}, V::Byte{}), "dict entry outside an array"},
        {"dict entry in a struct", V::Struct{{dict_entry(V::String{"k"}, V::Byte{})}}, "dict entry outside an array"},
        {"dict entry in a variant", V::variant(dict_entry(V::String{"k"}, V::variant(V::Byte{}))),
         "dict entry outside an array"},
        {"dict entry as a dict value", V::Array{"{s{sv}}", {}}, "dict entry outside an array"},
        {"dict entry as a struct field in an array", V::Array{"({sv})", {}}, "dict entry outside an array"},
        {"signature value of a dict entry", V::Signature{"{sv}"}, "dict entry outside an array"},
        {"signature value of 33 arrays", V::Signature{arrays(33, "y")}, "signature nests more than 32 arrays"},
        {"NUL in string", V::String{std::string("a\0b", 3)}, "string contains a NUL byte"},
        {"bad UTF-8", V::String{"\xff"}, "string is not UTF-8"},
        {"bad path", V::ObjectPath{"/a/\"b\""}, "invalid object path \"/a/\\\"b\\\"\""},
        {"bad signature", V::Signature{"(}"}, "unsupported type code '}' in signature"},
        {"variant of an empty struct", V::variant(V::Struct{}), "empty struct in signature"},
        {"error inside a dict", V::string_variant_dict({{"k", V::ObjectPath{""}}}), "invalid object path \"\""},
    };
    for (const auto& c : cases) {
        WireWriter w;
        EXPECT_EQ(protocol_text(encode_value(w, c.value, 0)), c.error) << c.what;
    }
}

TEST(DbusValueTest, RefusesMalformedData) {
    struct Case {
        const char* what;
        std::string type;
        Bytes bytes;
        std::string error;
    };
    std::vector<Case> cases = {
        {"bool of 2", "b", {2, 0, 0, 0}, "boolean holds 2"},
        {"short int", "i", {1, 0, 0}, "message truncated"},
        {"no byte", "y", {}, "message truncated"},
        {"string without room for its NUL", "s", {2, 0, 0, 0, 'a', 'b'}, "message truncated"},
        {"string past the end", "s", {0xff, 0xff, 0xff, 0xff, 'a', 0}, "message truncated"},
        {"NUL inside a string", "s", {3, 0, 0, 0, 'a', 0, 'b', 0}, "string is not NUL-terminated"},
        {"unterminated string", "s", {1, 0, 0, 0, 'a', 'b'}, "string is not NUL-terminated"},
        {"bad UTF-8", "s", {2, 0, 0, 0, 0xc0, 0x80, 0}, "string is not UTF-8"},
        {"surrogate", "s", {3, 0, 0, 0, 0xed, 0xa0, 0x80, 0}, "string is not UTF-8"},
        {"bad path", "o", {2, 0, 0, 0, 'a', 'b', 0}, "invalid object path \"ab\""},
        {"signature without NUL", "g", {1, 'y', 'y'}, "signature is not NUL-terminated"},
        {"signature past the end", "g", {5, 'y', 0}, "message truncated"},
        {"signature not UTF-8", "g", {1, 0xff, 0}, "signature is not ASCII"},
        {"bad signature", "g", {1, 'h', 0}, "unsupported type code 'h' in signature"},
        {"two types in a variant",
         "v",
         {2, 'i', 'i', 0, 1, 0, 0, 0, 2, 0, 0, 0},
         "variant signature is not a single complete type"},
        {"empty variant signature", "v", {0, 0}, "empty signature"},
        {"array past the message", "ay", {5, 0, 0, 0, 1, 2}, "array runs past the message"},
        {"array over 64 MiB", "ay", {1, 0, 0, 4, 0}, "array longer than 64 MiB"},
        {"items overrun the array", "ai", {2, 0, 0, 0, 1, 0, 0, 0}, "array items overrun the array length"},
        {"bool of 2 in an array", "ab", {8, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}, "boolean holds 2"},
        {"half an int16 in an array", "an", {3, 0, 0, 0, 1, 0, 2}, "array items overrun the array length"},
        {"array of x past the message", "ax", {8, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3}, "array runs past the message"},
        {"padding past the end", "ax", {0, 0, 0, 0}, "message truncated in padding"},
        {"struct with no data", "(y)", {}, "message truncated"},
        {"unknown type", "h", {0, 0, 0, 0}, "cannot read type \"h\""},
        {"empty type", "", {0}, "cannot read type \"\""},
        {"malformed struct type", "(y", {0}, "cannot read type \"(y\""},
    };
    for (const auto& c : cases) {
        WireReader r(c.bytes, ByteOrder::Little);
        EXPECT_EQ(protocol_text(decode_value(r, c.type, 0)), c.error) << c.what;
    }
    // Padding that runs past the end of the data is its own fault.
    Bytes one = {0};
    WireReader r(one, ByteOrder::Little);
    ASSERT_TRUE(r.read_u8());
    EXPECT_EQ(protocol_text(decode_value(r, "(y)", 0)), "message truncated in padding");
}

// Arrays of fixed-size types are read into the compact form, which equals, and encodes exactly as,
// the same items built one value at a time.
TEST(DbusValueTest, FixedSizeArraysDecodeCompactAndEqualTheirPlainForm) {
    const std::vector<V> plain = {
        V::Array{"y", {V::Byte{0}, V::Byte{0xff}}},
        V::Array{"b", {V::Bool{true}, V::Bool{false}}},
        V::Array{"n", {V::Int16{-1}, V::Int16{2}}},
        V::Array{"q", {V::UInt16{0xfffe}}},
        V::Array{"i", {V::Int32{-5}, V::Int32{1 << 30}}},
        V::Array{"u", {}},
        V::Array{"x", {V::Int64{-0x123456789LL}}},
        V::Array{"t", {V::UInt64{0xfedcba9876543210ULL}, V::UInt64{0}}},
        V::Array{"d", {V::Double{-0.25}, V::Double{1e300}}},
    };
    for (const V& value : plain) {
        for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
            const Bytes bytes = encode(value, order, 3);
            auto decoded = decode(bytes, value.signature(), order, 3);
            ASSERT_TRUE(decoded) << value << ": " << protocol_text(decoded);
            EXPECT_TRUE(decoded->is<V::FixedArray>()) << value;
            EXPECT_EQ(*decoded, value);
            EXPECT_EQ(value, *decoded);
            EXPECT_EQ(decoded->signature(), value.signature());
            EXPECT_TRUE(matches_signature(*decoded, value.signature()));
            EXPECT_EQ(encode(*decoded, order, 3), bytes) << value;
        }
    }

    struct Unequal {
        const char* what;
        V plain;
        V compact;
    };
    const std::vector<Unequal> unequal = {
        {"another item", V::Array{"i", {V::Int32{1}}}, V::FixedArray{std::vector<std::int32_t>{2}}},
        {"another length", V::Array{"i", {V::Int32{1}}}, V::FixedArray{std::vector<std::int32_t>{1, 1}}},
        {"another element type", V::Array{"u", {V::UInt32{1}}}, V::FixedArray{std::vector<std::int32_t>{1}}},
        {"empty of another type", V::Array{"y", {}}, V::FixedArray{std::vector<std::int32_t>{}}},
        {"not an array", V::Int32{1}, V::FixedArray{std::vector<std::int32_t>{1}}},
    };
    for (const auto& c : unequal) {
        EXPECT_NE(c.plain, c.compact) << c.what;
        EXPECT_NE(c.compact, c.plain) << c.what;
    }
    // The two forms compare equal wherever they sit.
    EXPECT_EQ(V::variant(V::Struct{{V::bytes(Bytes{7})}}), V::variant(V::Struct{{V::Array{"y", {V::Byte{7}}}}}));
}

// `count` items made by `item` from their index, as a plain array of `element`.
template <class Make>
V array_of_items(std::string element, std::size_t count, Make item) {
    V::Array array{std::move(element), {}};
    for (std::size_t i = 0; i < count; ++i) array.items.push_back(item(static_cast<std::int32_t>(i)));
    return array;
}

TEST(DbusValueTest, LongArraysOfContainersStayPackedAndReadAsTheirItems) {
    const std::size_t LONG = MAX_UNPACKED_ITEMS + 1;
    struct Case {
        const char* name;
        V value;
    };
    const std::vector<Case> cases = {
        {"strings", array_of_items("s", LONG, [](std::int32_t i) { return V::String{"s" + std::to_string(i)}; })},
        {"variants", array_of_items("v", LONG, [](std::int32_t i) { return V::variant(V::Int32{i}); })},
        {"empty byte arrays", array_of_items("ay", LONG, [](std::int32_t) { return V::bytes({}); })},
        {"dict entries", array_of_items("{sv}", LONG,
                                        [](std::int32_t i) {
                                            return dict_entry(V::String{std::to_string(i)}, V::variant(V::Byte{1}));
                                        })},
        {"structs", array_of_items("(ix)", LONG,
                                   [](std::int32_t i) {
                                       return V::Struct{{V::Int32{i}, V::Int64{i}}};
                                   })},
        {"inside a struct",
         V::Struct{{V::Byte{1}, array_of_items("(y)", LONG, [](std::int32_t) { return V::Struct{{V::Byte{2}}}; })}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
            for (std::size_t lead : {0u, 3u}) {
                const Bytes bytes = encode(c.value, order, lead);
                auto decoded = decode(bytes, c.value.signature(), order, lead);
                ASSERT_TRUE(decoded) << protocol_text(decoded);
                const V* array = &*decoded;
                if (const auto fields = decoded->struct_fields()) array = &fields->back();
                ASSERT_TRUE(array->is<V::PackedArray>());
                const auto& packed = *array->get_if<V::PackedArray>();
                EXPECT_EQ(packed.count, LONG);
                EXPECT_FALSE(array->array_items());
                auto items = packed.items();
                ASSERT_TRUE(items) << protocol_text(items);
                EXPECT_EQ(items->size(), LONG);
                EXPECT_TRUE(*decoded == c.value);
                EXPECT_TRUE(c.value == *decoded);
                EXPECT_EQ(decoded->signature(), c.value.signature());
                EXPECT_TRUE(matches_signature(*decoded, c.value.signature()));
                EXPECT_EQ(encode(*decoded, order, lead), bytes);
            }
        }
    }
    // At the bound an array is still plain.
    const V bound = array_of_items("s", MAX_UNPACKED_ITEMS, [](std::int32_t) { return V::String{"x"}; });
    auto plain = decode(encode(bound), "as");
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->is<V::Array>());

    // Every item is still checked: a boolean holding 2 in the last variant.
    V bad = array_of_items("v", LONG, [](std::int32_t) { return V::variant(V::UInt32{2}); });
    Bytes bytes = encode(bad);
    const Bytes last_signature = {1, 'u', 0};
    auto at = std::find_end(bytes.begin(), bytes.end(), last_signature.begin(), last_signature.end());
    ASSERT_NE(at, bytes.end());
    at[1] = 'b';
    EXPECT_EQ(protocol_text(decode(bytes, "av")), "boolean holds 2");
}

TEST(DbusValueTest, TheMemoryOfDecodedValuesIsBounded) {
    struct Case {
        const char* name;
        V value;
    };
    const std::vector<Case> cases = {
        {"strings", array_of_items("s", 100, [](std::int32_t) { return V::String{std::string(100, 'x')}; })},
        {"bytes", V::bytes(Bytes(20000, 1))},
        {"packed variants",
         array_of_items("v", MAX_UNPACKED_ITEMS + 1, [](std::int32_t) { return V::variant(V::Byte{1}); })},
        {"arrays of variants", array_of_items("av", 20,
                                              [](std::int32_t) {
                                                  return array_of_items(
                                                      "v", 100, [](std::int32_t) { return V::variant(V::Byte{1}); });
                                              })},
    };
    constexpr std::size_t LIMIT = 16384;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = encode(c.value);
        WireReader bounded(bytes, ByteOrder::Little, LIMIT);
        EXPECT_EQ(protocol_text(decode_value(bounded, c.value.signature(), 0)), DECODED_TOO_LARGE);
        WireReader ample(bytes, ByteOrder::Little, 64 * LIMIT);
        auto decoded = decode_value(ample, c.value.signature(), 0);
        ASSERT_TRUE(decoded) << protocol_text(decoded);
        EXPECT_EQ(*decoded, c.value);
        // What the reader counted covers at least the values' own sizes.
        EXPECT_GT(ample.decoded_size(), sizeof(V));
    }
}

TEST(DbusValueTest, ALargeByteArrayDecodesIntoOneBuffer) {
    constexpr std::uint32_t SIZE = 16u << 20;
    Bytes bytes = {0, 0, 0, 1};  // 16 MiB, little-endian
    bytes.resize(4 + SIZE);
    for (std::size_t i = 4; i < bytes.size(); i += 4099) bytes[i] = static_cast<std::uint8_t>(i);
    auto decoded = decode(bytes, "ay");
    ASSERT_TRUE(decoded) << protocol_text(decoded);
    const auto items = decoded->fixed_items<std::uint8_t>();
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), SIZE);
    EXPECT_TRUE(std::equal(items->begin(), items->end(), bytes.begin() + 4));
}

TEST(DbusValueTest, ArrayLengthLimitInBothDirections) {
    // One string item whose 4-byte length, text and NUL fill the array exactly.
    auto array_of = [](std::size_t data_length) {
        return V::Array{"s", {V::String{std::string(data_length - 5, 'x')}}};
    };
    Bytes bytes = encode(array_of(MAX_ARRAY_LENGTH));
    ASSERT_EQ(bytes.size(), 4 + MAX_ARRAY_LENGTH);
    auto decoded = decode(bytes, "as");
    ASSERT_TRUE(decoded) << protocol_text(decoded);
    EXPECT_EQ(decoded->array_items()->front().as_str()->size(), MAX_ARRAY_LENGTH - 5);

    WireWriter w;
    EXPECT_EQ(protocol_text(encode_value(w, array_of(MAX_ARRAY_LENGTH + 1), 0)), "array longer than 64 MiB");
    const V compact = V::FixedArray{std::vector<std::uint64_t>(MAX_ARRAY_LENGTH / 8 + 1)};
    EXPECT_EQ(protocol_text(encode_value(w, compact, 0)), "array longer than 64 MiB");
    Bytes header = {0x01, 0x00, 0x00, 0x04};  // 64 MiB + 1, nothing behind it
    WireReader r(header, ByteOrder::Little);
    EXPECT_EQ(protocol_text(decode_value(r, "as", 0)), "array longer than 64 MiB");
}

TEST(DbusValueTest, Helpers) {
    V bytes = V::bytes(Bytes{1, 2});
    EXPECT_EQ(bytes, (V::Array{"y", {V::Byte{1}, V::Byte{2}}}));
    V dict = V::string_variant_dict({{"b", V::Int32{1}}, {"a", V::String{"x"}}});
    EXPECT_EQ(dict, (V::Array{"{sv}",
                              {dict_entry(V::String{"b"}, V::variant(V::Int32{1})),
                               dict_entry(V::String{"a"}, V::variant(V::String{"x"}))}}));

    EXPECT_EQ(V::variant(V::variant(V::String{"text"})).as_str(), "text");
    EXPECT_EQ(V(V::ObjectPath{"/p"}).as_str(), "/p");
    EXPECT_EQ(V(V::Signature{"s"}).as_str(), "s");
    EXPECT_FALSE(V(V::Int32{1}).as_str());
    ASSERT_TRUE(V::variant(bytes).fixed_items<std::uint8_t>());
    EXPECT_EQ(V::variant(bytes).fixed_items<std::uint8_t>()->size(), 2u);
    EXPECT_FALSE(bytes.array_items());
    EXPECT_FALSE(bytes.fixed_items<std::int32_t>());
    EXPECT_FALSE(V(V::Int32{1}).array_items());
    EXPECT_EQ(V::variant(V::Struct{{V::Int32{1}}}).struct_fields()->size(), 1u);
    EXPECT_FALSE(bytes.struct_fields());

    // Copies are deep.
    V original = V::variant(V::String{"a"});
    V copy = original;
    std::get<V::String>(std::get<V::Variant>(copy.repr()).inner->repr()).text = "b";
    EXPECT_EQ(original.as_str(), "a");
    EXPECT_EQ(copy.as_str(), "b");

    EXPECT_EQ(quoted("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\x01\"");
}

// Mutated encodings of every sample value: the decoder either fails cleanly or yields a value that
// encodes again; it never reads outside the data (the sanitizer build runs this too).
TEST(DbusValueTest, DecoderSurvivesMutatedAndRandomData) {
    std::mt19937 rng(20261217);
    auto values = sample_values();
    std::size_t decoded_ok = 0;
    for (int iteration = 0; iteration < 4000; ++iteration) {
        const V& value = values[rng() % values.size()];
        std::string type = value.signature();
        ByteOrder order = rng() % 2 ? ByteOrder::Little : ByteOrder::Big;
        Bytes bytes = encode(value, order);
        switch (iteration % 4) {
            case 0:
                bytes.resize(bytes.empty() ? 0 : rng() % bytes.size());
                break;
            case 1:
                for (int flips = 1 + static_cast<int>(rng() % 3); flips > 0 && !bytes.empty(); --flips) {
                    bytes[rng() % bytes.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
                }
                break;
            case 2:
                if (!bytes.empty()) bytes[rng() % bytes.size()] = static_cast<std::uint8_t>(rng());
                break;
            case 3:
                bytes.resize(rng() % 64);
                for (auto& b : bytes) b = static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() : rng() % 8);
                break;
        }
        WireReader r(bytes, order);
        auto decoded = decode_value(r, type, 0);
        if (!decoded) {
            EXPECT_TRUE(decoded.error().is<DbusError::Protocol>());
            continue;
        }
        ++decoded_ok;
        EXPECT_LE(r.position(), bytes.size());
        WireWriter again(order);
        EXPECT_TRUE(encode_value(again, *decoded, 0)) << *decoded;
    }
    EXPECT_GT(decoded_ok, 0u);
}

}  // namespace
}  // namespace qel_platform_linux::dbus
