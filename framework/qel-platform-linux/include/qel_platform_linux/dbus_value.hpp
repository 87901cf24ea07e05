#pragma once
// D-Bus values, type signatures and their wire format (protocol version 1).
//
// `DbusValue` is one value of any D-Bus type except Unix file descriptors. Containers own their
// children and copying a value copies the whole tree. The decoder reads bytes that come from another
// process: every length, offset and nesting level is checked before it is used, and malformed data
// gives a protocol error, never a crash.
//
// The encoder refuses everything the bus would call corrupt, since the bus answers a corrupt message
// by dropping the whole connection: a dict entry anywhere but as an array's element type, more than
// 32 arrays or 32 structs nested in one signature, more than 64 containers (variants included)
// around any value, arrays of more than 64 MiB of element data, signatures of more than 255 bytes.
// The decoder also bounds the memory one message's values take (MAX_DECODED_SIZE), and keeps long
// arrays of containers in their checked wire form.

#include "qel_platform_linux/dbus_error.hpp"
#include "qel/utf8.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace qel_platform_linux::dbus {

// The deepest nesting of containers around a value or a type, variants included.
inline constexpr unsigned MAX_DEPTH = 64;
// The most arrays, and the most structs, nested within one signature (a variant starts a new one).
inline constexpr unsigned MAX_ARRAY_NESTING = 32;
inline constexpr unsigned MAX_STRUCT_NESTING = 32;
// The most bytes of element data one array may hold.
inline constexpr std::size_t MAX_ARRAY_LENGTH = 67'108'864;
// The longest signature.
inline constexpr std::size_t MAX_SIGNATURE_LENGTH = 255;
// The most memory the values decoded from one message may take. The wire format lets a message of
// a few MiB stand for a tree of many times its size; a message past this is refused as a whole.
inline constexpr std::size_t MAX_DECODED_SIZE = 268'435'456;
// The error text of a message refused for that reason.
inline constexpr std::string_view DECODED_TOO_LARGE = "message too large once decoded";
// Arrays of containers, strings or variants with more items than this are kept in their wire form
// (`DbusValue::PackedArray`) rather than as one value per item.
inline constexpr std::size_t MAX_UNPACKED_ITEMS = 4096;

enum class ByteOrder : std::uint8_t { Little, Big };

// An owned, deeply copied child value (the key and value of a dict entry, the inner value of a
// variant). Never empty once constructed from a value.
template <class T>
class Box {
public:
    Box(T value) : ptr_(std::make_unique<T>(std::move(value))) {}
    Box(const Box& other) : ptr_(std::make_unique<T>(*other)) {}
    Box(Box&& other) noexcept = default;
    Box& operator=(const Box& other) {
        if (this != &other) ptr_ = std::make_unique<T>(*other);
        return *this;
    }
    Box& operator=(Box&& other) noexcept = default;
    ~Box() = default;

    T& operator*() { return *ptr_; }
    const T& operator*() const { return *ptr_; }
    T* operator->() { return ptr_.get(); }
    const T* operator->() const { return ptr_.get(); }
    bool operator==(const Box& other) const { return *ptr_ == *other.ptr_; }

private:
    std::unique_ptr<T> ptr_;
};

class DbusValue {
public:
    // The alternatives, in the order of their type codes "ybnqiuxtdsog", then a ( { v.
    struct Byte {
        std::uint8_t value = 0;
        bool operator==(const Byte&) const = default;
    };
    struct Bool {
        bool value = false;
        bool operator==(const Bool&) const = default;
    };
    struct Int16 {
        std::int16_t value = 0;
        bool operator==(const Int16&) const = default;
    };
    struct UInt16 {
        std::uint16_t value = 0;
        bool operator==(const UInt16&) const = default;
    };
    struct Int32 {
        std::int32_t value = 0;
        bool operator==(const Int32&) const = default;
    };
    struct UInt32 {
        std::uint32_t value = 0;
        bool operator==(const UInt32&) const = default;
    };
    struct Int64 {
        std::int64_t value = 0;
        bool operator==(const Int64&) const = default;
    };
    struct UInt64 {
        std::uint64_t value = 0;
        bool operator==(const UInt64&) const = default;
    };
    struct Double {
        double value = 0.0;
        bool operator==(const Double&) const = default;
    };
    // UTF-8 text without NUL bytes.
    struct String {
        std::string text;
        bool operator==(const String&) const = default;
    };
    // Checked against the object-path syntax when encoded.
    struct ObjectPath {
        std::string text;
        bool operator==(const ObjectPath&) const = default;
    };
    // Checked against the signature syntax when encoded.
    struct Signature {
        std::string text;
        bool operator==(const Signature&) const = default;
    };
    // The element signature gives an empty array its type; items are checked against it when
    // encoded.
    struct Array {
        std::string element_signature;
        std::vector<DbusValue> items;
        bool operator==(const Array&) const = default;
    };
    struct Struct {
        std::vector<DbusValue> fields;
        bool operator==(const Struct&) const = default;
    };
    struct DictEntry {
        Box<DbusValue> key;
        Box<DbusValue> value;
        bool operator==(const DictEntry&) const = default;
    };
    struct Variant {
        Box<DbusValue> inner;
        bool operator==(const Variant&) const = default;
    };
    // An array of a fixed-size basic type ("y", "b", "n", "q", "i", "u", "x", "t" or "d") held as
    // plain numbers, one vector element per item, rather than as one value per item: a large byte
    // array read from a peer then costs about its own size. The decoder gives this form for every
    // such array; an `Array` of the same element type and items encodes to the same bytes and
    // compares equal to it.
    struct FixedArray {
        using Items = std::variant<std::vector<std::uint8_t>, std::vector<Bool>, std::vector<std::int16_t>,
                                   std::vector<std::uint16_t>, std::vector<std::int32_t>, std::vector<std::uint32_t>,
                                   std::vector<std::int64_t>, std::vector<std::uint64_t>, std::vector<double>>;
        Items items;

        // The element type code, "ybnqiuxtd"[items.index()].
        char element_code() const;
        std::size_t size() const;
        // Item `i` (below `size()`) as a value, e.g. `Int32{items[i]}`.
        DbusValue item(std::size_t i) const;
        bool operator==(const FixedArray&) const = default;
    };

    // A long array of containers, strings or variants as it came off the wire, checked item by
    // item when it was decoded: holding it costs about its wire size, where one value per item
    // would cost many times that. The decoder gives this form for such arrays of more than
    // MAX_UNPACKED_ITEMS items; it encodes, compares and prints as the equal `Array`.
    struct PackedArray {
        std::string element_signature;
        // The array's data, preceded by `lead` bytes so that every item keeps the alignment it had
        // in its message.
        std::shared_ptr<const std::vector<std::uint8_t>> data;
        std::uint32_t count = 0;
        std::uint8_t lead = 0;
        ByteOrder order = ByteOrder::Little;
        // The containers around the array in its message (at most MAX_DEPTH). Narrow, like the
        // fields above, so that this form does not make every value larger.
        std::uint8_t depth = 0;

        // The items, each decoded as it would have been in its message.
        std::expected<std::vector<DbusValue>, DbusError> items() const;
        std::expected<Array, DbusError> unpacked() const;
        bool operator==(const PackedArray& other) const;
    };

    using Repr = std::variant<Byte, Bool, Int16, UInt16, Int32, UInt32, Int64, UInt64, Double, String, ObjectPath,
                              Signature, Array, Struct, DictEntry, Variant, FixedArray, PackedArray>;

    // Implicit from any alternative, e.g. `DbusValue v = DbusValue::Int32{5};`.
    DbusValue(Byte v) : repr_(std::move(v)) {}
    DbusValue(Bool v) : repr_(std::move(v)) {}
    DbusValue(Int16 v) : repr_(std::move(v)) {}
    DbusValue(UInt16 v) : repr_(std::move(v)) {}
    DbusValue(Int32 v) : repr_(std::move(v)) {}
    DbusValue(UInt32 v) : repr_(std::move(v)) {}
    DbusValue(Int64 v) : repr_(std::move(v)) {}
    DbusValue(UInt64 v) : repr_(std::move(v)) {}
    DbusValue(Double v) : repr_(std::move(v)) {}
    DbusValue(String v) : repr_(std::move(v)) {}
    DbusValue(ObjectPath v) : repr_(std::move(v)) {}
    DbusValue(Signature v) : repr_(std::move(v)) {}
    DbusValue(Array v) : repr_(std::move(v)) {}
    DbusValue(Struct v) : repr_(std::move(v)) {}
    DbusValue(DictEntry v) : repr_(std::move(v)) {}
    DbusValue(Variant v) : repr_(std::move(v)) {}
    DbusValue(FixedArray v) : repr_(std::move(v)) {}
    DbusValue(PackedArray v) : repr_(std::move(v)) {}

    DbusValue(const DbusValue&) = default;
    DbusValue(DbusValue&&) noexcept = default;
    DbusValue& operator=(const DbusValue&) = default;
    DbusValue& operator=(DbusValue&&) noexcept = default;
    ~DbusValue() = default;

    // An array of bytes ("ay"), in the compact `FixedArray` form.
    static DbusValue bytes(std::span<const std::uint8_t> data);
    // `Array` with element signature "{sv}": each pair becomes DictEntry(String name,
    // Variant(value)), in the given order.
    static DbusValue string_variant_dict(std::vector<std::pair<std::string, DbusValue>> entries);
    static DbusValue variant(DbusValue inner);

    // The value's own signature, e.g. "a{sv}" or "(ii)".
    std::string signature() const;

    // The text of a `String`, `ObjectPath` or `Signature`, looking through enclosing variants.
    std::optional<std::string_view> as_str() const;
    // The items of an `Array`, looking through enclosing variants. A `FixedArray` has none: read it
    // with `fixed_items`; nor has a `PackedArray`: read it with `PackedArray::items`.
    std::optional<std::span<const DbusValue>> array_items() const;
    // The items of a `FixedArray` whose items are `T` (std::uint8_t for "ay", Bool for "ab",
    // std::int32_t for "ai", ...), looking through enclosing variants.
    template <class T>
    std::optional<std::span<const T>> fixed_items() const {
        const DbusValue* v = this;
        while (const auto* inner = v->get_if<Variant>()) v = &*inner->inner;
        if (const auto* a = v->get_if<FixedArray>()) {
            if (const auto* items = std::get_if<std::vector<T>>(&a->items)) return std::span<const T>(*items);
        }
        return std::nullopt;
    }
    // The fields of a `Struct`, looking through enclosing variants.
    std::optional<std::span<const DbusValue>> struct_fields() const;

    const Repr& repr() const { return repr_; }
    Repr& repr() { return repr_; }
    // The alternative's position, 0 (`Byte`) to 17 (`PackedArray`).
    std::size_t index() const { return repr_.index(); }
    template <class T>
    bool is() const {
        return std::holds_alternative<T>(repr_);
    }
    template <class T>
    const T* get_if() const {
        return std::get_if<T>(&repr_);
    }

    // Equal values of the same D-Bus type; an `Array` and a `FixedArray` or `PackedArray` with the
    // same element type and items are equal.
    bool operator==(const DbusValue& other) const;

private:
    Repr repr_;
};

// A readable rendering for test failures and diagnostics, e.g. Struct(Int32(1), String("a")).
std::ostream& operator<<(std::ostream& out, const DbusValue& value);

// Bytes being written. Alignment is relative to the start of `bytes`; padding is zero.
class WireWriter {
public:
    explicit WireWriter(ByteOrder order = ByteOrder::Little) : order_(order) {}

    ByteOrder order() const { return order_; }
    std::size_t size() const { return bytes_.size(); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t> take() && { return std::move(bytes_); }

    void pad_to(std::size_t alignment);
    void put_u8(std::uint8_t v) { bytes_.push_back(v); }
    void put_u16(std::uint16_t v);
    void put_u32(std::uint32_t v);
    void put_u64(std::uint64_t v);
    void put_bytes(std::span<const std::uint8_t> data);
    void put_bytes(std::string_view data);
    // Overwrites four bytes at `offset` (already written) with `v`.
    void patch_u32(std::size_t offset, std::uint32_t v);

private:
    ByteOrder order_;
    std::vector<std::uint8_t> bytes_;
};

// Bytes being read: the whole message, the position counted from its start, and the message's byte
// order. Padding is skipped unchecked. The reader also keeps count of the memory the values decoded
// from it take, against a limit.
class WireReader {
public:
    WireReader(std::span<const std::uint8_t> data, ByteOrder order, std::size_t decoded_limit = MAX_DECODED_SIZE)
        : data_(data), order_(order), decoded_limit_(decoded_limit) {}

    ByteOrder order() const { return order_; }
    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return data_.size() - pos_; }
    std::span<const std::uint8_t> data() const { return data_; }

    // Rounds the position up to a multiple of `alignment`; "message truncated in padding" when
    // that passes the end.
    std::expected<void, DbusError> align(std::size_t alignment);
    std::expected<std::uint8_t, DbusError> read_u8();
    std::expected<std::uint16_t, DbusError> read_u16();
    std::expected<std::uint32_t, DbusError> read_u32();
    std::expected<std::uint64_t, DbusError> read_u64();
    // `count` raw bytes at the position, which moves past them.
    std::expected<std::span<const std::uint8_t>, DbusError> read_bytes(std::size_t count);

    // Counts `bytes` more of decoded values; DECODED_TOO_LARGE past the limit.
    std::expected<void, DbusError> charge(std::size_t bytes);
    std::size_t decoded_size() const { return decoded_; }
    // Back to an earlier count, once values counted since have been dropped.
    void release_to(std::size_t decoded_size) { decoded_ = decoded_size; }

private:
    std::span<const std::uint8_t> data_;
    ByteOrder order_;
    std::size_t pos_ = 0;
    std::size_t decoded_limit_;
    std::size_t decoded_ = 0;
};

// Whether `value` has exactly the type `signature` (one complete type).
bool matches_signature(const DbusValue& value, std::string_view signature);
// Length in bytes of the first complete type of `signature`, parsed as if `depth` containers
// enclosed it. A dict entry is refused here: it may only be an array's element type.
std::expected<std::size_t, DbusError> parse_complete_type(std::string_view signature, unsigned depth);
// The first complete type of `signature` and the rest.
std::expected<std::pair<std::string_view, std::string_view>, DbusError> split_first_type(std::string_view signature);
// A sequence of complete types of at most 255 bytes; the empty signature is valid.
std::expected<void, DbusError> validate_signature(std::string_view signature);
bool is_valid_object_path(std::string_view path);
// Wire alignment of a complete type, from its first character.
std::size_t type_alignment(std::string_view type);

// Appends `value`; on error the writer holds a partial value and must be discarded.
std::expected<void, DbusError> encode_value(WireWriter& writer, const DbusValue& value, unsigned depth);
// Reads one value of the complete type `type` at the reader's position.
std::expected<DbusValue, DbusError> decode_value(WireReader& reader, std::string_view type, unsigned depth);

// `text` in double quotes, with backslash escapes for quotes, backslashes and control characters;
// used in error texts that name an offending input.
std::string quoted(std::string_view text);
// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
using qel::is_valid_utf8;

}  // namespace qel_platform_linux::dbus
