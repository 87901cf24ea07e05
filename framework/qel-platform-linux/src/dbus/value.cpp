#include "qel_platform_linux/dbus_value.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <ostream>

#include <fmt/format.h>

#include "qel/overloaded.hpp"

#include "protocol_failure.hpp"

namespace qel_platform_linux::dbus {

namespace {

// Type codes of alternatives 0 to 11, by alternative number.
constexpr std::string_view BASIC_CODES = "ybnqiuxtdsog";
// Element type codes of a `FixedArray`, by the alternative number of its items.
constexpr std::string_view FIXED_CODES = "ybnqiuxtd";

bool is_basic_code(char c) { return std::string_view("bdginoqstuxy").find(c) != std::string_view::npos; }

void append_escaped(std::string& out, unsigned char c, char quote) {
    switch (c) {
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\0':
            out += "\\0";
            return;
        case '\\':
            out += "\\\\";
            return;
        default:
            break;
    }
    if (c == static_cast<unsigned char>(quote)) {
        out += '\\';
        out += quote;
    } else if (c < 0x20 || c == 0x7f) {
        out += fmt::format("\\x{:02x}", c);
    } else {
        out += static_cast<char>(c);
    }
}

// The first character of `text` as a character literal, for the unsupported-type-code error.
std::string char_literal(std::string_view text) {
    std::size_t n = qel::utf8_sequence_length(text);
    std::string out = "'";
    if (n <= 1) {
        unsigned char c = static_cast<unsigned char>(text[0]);
        if (c >= 0x80) {
            out += fmt::format("\\x{:02x}", c);
        } else {
            append_escaped(out, c, '\'');
        }
    } else {
        out.append(text.substr(0, n));
    }
    out += '\'';
    return out;
}

using qel::Overloaded;

template <class T>
T swap_if(T v, ByteOrder order) {
    if constexpr (sizeof(T) == 1) {
        return v;
    } else {
        constexpr bool host_little = std::endian::native == std::endian::little;
        bool want_little = order == ByteOrder::Little;
        return host_little == want_little ? v : std::byteswap(v);
    }
}

// Appends a number's bytes in the given order.
template <class T>
void append_in_order(std::vector<std::uint8_t>& bytes, T v, ByteOrder order) {
    v = swap_if(v, order);
    auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof v);
}

}  // namespace

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) append_escaped(out, static_cast<unsigned char>(c), '"');
    out += '"';
    return out;
}

// ---- DbusValue ----

// The packed form rides in every value's storage: it must not be the largest alternative.
static_assert(sizeof(DbusValue::PackedArray) <= sizeof(DbusValue::Array));

char DbusValue::FixedArray::element_code() const { return FIXED_CODES[items.index()]; }

std::size_t DbusValue::FixedArray::size() const {
    return std::visit([](const auto& v) { return v.size(); }, items);
}

DbusValue DbusValue::FixedArray::item(std::size_t i) const {
    return std::visit(Overloaded{
                          [&](const std::vector<std::uint8_t>& v) { return DbusValue(Byte{v[i]}); },
                          [&](const std::vector<Bool>& v) { return DbusValue(v[i]); },
                          [&](const std::vector<std::int16_t>& v) { return DbusValue(Int16{v[i]}); },
                          [&](const std::vector<std::uint16_t>& v) { return DbusValue(UInt16{v[i]}); },
                          [&](const std::vector<std::int32_t>& v) { return DbusValue(Int32{v[i]}); },
                          [&](const std::vector<std::uint32_t>& v) { return DbusValue(UInt32{v[i]}); },
                          [&](const std::vector<std::int64_t>& v) { return DbusValue(Int64{v[i]}); },
                          [&](const std::vector<std::uint64_t>& v) { return DbusValue(UInt64{v[i]}); },
                          [&](const std::vector<double>& v) { return DbusValue(Double{v[i]}); },
                      },
                      items);
}

DbusValue DbusValue::bytes(std::span<const std::uint8_t> data) {
    return FixedArray{std::vector<std::uint8_t>(data.begin(), data.end())};
}

DbusValue DbusValue::string_variant_dict(std::vector<std::pair<std::string, DbusValue>> entries) {
    Array array{"{sv}", {}};
    array.items.reserve(entries.size());
    for (auto& [name, value] : entries) {
        array.items.emplace_back(DictEntry{DbusValue(String{std::move(name)}), variant(std::move(value))});
    }
    return array;
}

DbusValue DbusValue::variant(DbusValue inner) { return Variant{std::move(inner)}; }

std::string DbusValue::signature() const {
    std::size_t i = repr_.index();
    if (i < BASIC_CODES.size()) return std::string(1, BASIC_CODES[i]);
    if (const auto* a = get_if<Array>()) return "a" + a->element_signature;
    if (const auto* p = get_if<PackedArray>()) return "a" + p->element_signature;
    if (const auto* f = get_if<FixedArray>()) return std::string{'a', f->element_code()};
    if (const auto* s = get_if<Struct>()) {
        std::string out = "(";
        for (const auto& f : s->fields) out += f.signature();
        return out + ")";
    }
    if (const auto* d = get_if<DictEntry>()) return "{" + d->key->signature() + d->value->signature() + "}";
    return "v";
}

std::optional<std::string_view> DbusValue::as_str() const {
    const DbusValue* v = this;
    while (const auto* inner = v->get_if<Variant>()) v = &*inner->inner;
    if (const auto* s = v->get_if<String>()) return s->text;
    if (const auto* s = v->get_if<ObjectPath>()) return s->text;
    if (const auto* s = v->get_if<Signature>()) return s->text;
    return std::nullopt;
}

std::optional<std::span<const DbusValue>> DbusValue::array_items() const {
    const DbusValue* v = this;
    while (const auto* inner = v->get_if<Variant>()) v = &*inner->inner;
    if (const auto* a = v->get_if<Array>()) return std::span<const DbusValue>(a->items);
    return std::nullopt;
}

std::optional<std::span<const DbusValue>> DbusValue::struct_fields() const {
    const DbusValue* v = this;
    while (const auto* inner = v->get_if<Variant>()) v = &*inner->inner;
    if (const auto* s = v->get_if<Struct>()) return std::span<const DbusValue>(s->fields);
    return std::nullopt;
}

std::expected<std::vector<DbusValue>, DbusError> DbusValue::PackedArray::items() const {
    std::vector<DbusValue> out;
    out.reserve(count);
    WireReader reader(*data, order);
    if (auto skipped = reader.read_bytes(lead); !skipped) return std::unexpected(skipped.error());
    for (std::uint32_t i = 0; i < count; ++i) {
        auto item = decode_value(reader, element_signature, depth + 1);
        if (!item) return std::unexpected(item.error());
        out.push_back(std::move(*item));
    }
    return out;
}

std::expected<DbusValue::Array, DbusError> DbusValue::PackedArray::unpacked() const {
    auto list = items();
    if (!list) return std::unexpected(list.error());
    return Array{element_signature, std::move(*list)};
}

bool DbusValue::PackedArray::operator==(const PackedArray& other) const {
    if (element_signature != other.element_signature || count != other.count) return false;
    auto mine = items();
    auto theirs = other.items();
    return mine && theirs && *mine == *theirs;
}

bool DbusValue::operator==(const DbusValue& other) const {
    const auto* packed = get_if<PackedArray>();
    const auto* other_packed = other.get_if<PackedArray>();
    if ((packed == nullptr) != (other_packed == nullptr)) {
        // Compared as the plain array it stands for.
        std::expected<Array, DbusError> plain = (packed ? *packed : *other_packed).unpacked();
        return plain && DbusValue(std::move(*plain)) == (packed ? other : *this);
    }
    const auto* fixed = get_if<FixedArray>();
    const auto* other_fixed = other.get_if<FixedArray>();
    if ((fixed == nullptr) == (other_fixed == nullptr)) return repr_ == other.repr_;
    // One array in each form: equal when the plain one holds the same items one by one.
    const FixedArray& compact = fixed ? *fixed : *other_fixed;
    const Array* plain = fixed ? other.get_if<Array>() : get_if<Array>();
    if (!plain || plain->element_signature.size() != 1 || plain->element_signature[0] != compact.element_code() ||
        plain->items.size() != compact.size()) {
        return false;
    }
    for (std::size_t i = 0; i < plain->items.size(); ++i) {
        if (!(plain->items[i] == compact.item(i))) return false;
    }
    return true;
}

namespace {

void print_list(std::ostream& out, const std::vector<DbusValue>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out << ", ";
        out << values[i];
    }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const DbusValue& value) {
    std::visit(Overloaded{
                   [&](const DbusValue::Byte& v) { out << "Byte(" << unsigned(v.value) << ")"; },
                   [&](const DbusValue::Bool& v) { out << "Bool(" << (v.value ? "true" : "false") << ")"; },
                   [&](const DbusValue::Int16& v) { out << "Int16(" << v.value << ")"; },
                   [&](const DbusValue::UInt16& v) { out << "UInt16(" << v.value << ")"; },
                   [&](const DbusValue::Int32& v) { out << "Int32(" << v.value << ")"; },
                   [&](const DbusValue::UInt32& v) { out << "UInt32(" << v.value << ")"; },
                   [&](const DbusValue::Int64& v) { out << "Int64(" << v.value << ")"; },
                   [&](const DbusValue::UInt64& v) { out << "UInt64(" << v.value << ")"; },
                   [&](const DbusValue::Double& v) { out << "Double(" << fmt::format("{}", v.value) << ")"; },
                   [&](const DbusValue::String& v) { out << "String(" << dbus::quoted(v.text) << ")"; },
                   [&](const DbusValue::ObjectPath& v) { out << "ObjectPath(" << dbus::quoted(v.text) << ")"; },
                   [&](const DbusValue::Signature& v) { out << "Signature(" << dbus::quoted(v.text) << ")"; },
                   [&](const DbusValue::Array& v) {
                       out << "Array(" << dbus::quoted(v.element_signature) << ", [";
                       print_list(out, v.items);
                       out << "])";
                   },
                   [&](const DbusValue::Struct& v) {
                       out << "Struct(";
                       print_list(out, v.fields);
                       out << ")";
                   },
                   [&](const DbusValue::DictEntry& v) { out << "DictEntry(" << *v.key << ", " << *v.value << ")"; },
                   [&](const DbusValue::Variant& v) { out << "Variant(" << *v.inner << ")"; },
                   [&](const DbusValue::PackedArray& v) {
                       if (auto plain = v.unpacked()) {
                           out << DbusValue(std::move(*plain));
                       } else {
                           out << "Array(" << dbus::quoted(v.element_signature) << ", " << v.count
                               << " unreadable items)";
                       }
                   },
                   // Printed as the equal `Array` would be, so that the two forms read alike.
                   [&](const DbusValue::FixedArray& v) {
                       out << "Array(" << dbus::quoted(std::string(1, v.element_code())) << ", [";
                       for (std::size_t i = 0; i < v.size(); ++i) out << (i ? ", " : "") << v.item(i);
                       out << "])";
                   },
               },
               value.repr());
    return out;
}

// ---- WireWriter ----

void WireWriter::pad_to(std::size_t alignment) {
    while (bytes_.size() % alignment != 0) bytes_.push_back(0);
}

void WireWriter::put_u16(std::uint16_t v) { append_in_order(bytes_, v, order_); }

void WireWriter::put_u32(std::uint32_t v) { append_in_order(bytes_, v, order_); }

void WireWriter::put_u64(std::uint64_t v) { append_in_order(bytes_, v, order_); }

void WireWriter::put_bytes(std::span<const std::uint8_t> data) {
    bytes_.insert(bytes_.end(), data.begin(), data.end());
}

void WireWriter::put_bytes(std::string_view data) {
    auto* p = reinterpret_cast<const std::uint8_t*>(data.data());
    bytes_.insert(bytes_.end(), p, p + data.size());
}

void WireWriter::patch_u32(std::size_t offset, std::uint32_t v) {
    v = swap_if(v, order_);
    auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    std::copy(p, p + sizeof v, bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
}

// ---- WireReader ----

std::expected<void, DbusError> WireReader::align(std::size_t alignment) {
    std::size_t rounded = (pos_ + alignment - 1) / alignment * alignment;
    if (rounded > data_.size()) return fail("message truncated in padding");
    pos_ = rounded;
    return {};
}

std::expected<std::uint8_t, DbusError> WireReader::read_u8() {
    if (remaining() < 1) return fail("message truncated");
    return data_[pos_++];
}

#define QEL_DBUS_READ_NUMBER(T)                                    \
    if (auto aligned = align(sizeof(T)); !aligned) {               \
        return std::unexpected(aligned.error());                   \
    }                                                              \
    if (remaining() < sizeof(T)) return fail("message truncated"); \
    T v;                                                           \
    std::memcpy(&v, data_.data() + pos_, sizeof v);                \
    pos_ += sizeof v;                                              \
    return swap_if(v, order_);

std::expected<std::uint16_t, DbusError> WireReader::read_u16(){
    QEL_DBUS_READ_NUMBER(std::uint16_t)} std::expected<std::uint32_t, DbusError> WireReader::read_u32(){
    QEL_DBUS_READ_NUMBER(std::uint32_t)} std::expected<std::uint64_t, DbusError> WireReader::read_u64(){
    QEL_DBUS_READ_NUMBER(std::uint64_t)}
#undef QEL_DBUS_READ_NUMBER

std::expected<void, DbusError> WireReader::charge(std::size_t bytes) {
    if (bytes > decoded_limit_ - std::min(decoded_, decoded_limit_)) return fail(std::string(DECODED_TOO_LARGE));
    decoded_ += bytes;
    return {};
}

std::expected<std::span<const std::uint8_t>, DbusError> WireReader::read_bytes(std::size_t count) {
    if (remaining() < count) return fail("message truncated");
    auto out = data_.subspan(pos_, count);
    pos_ += count;
    return out;
}

// ---- Signatures ----

namespace {

// Where a type or value sits: the arrays and structs around it within its own signature, and every
// container around it (variants included, which start a new signature).
struct Nesting {
    unsigned arrays = 0;
    unsigned structs = 0;
    unsigned total = 0;
    // Only an array's element may be a dict entry.
    bool array_element = false;

    Nesting in_array() const { return {arrays + 1, structs, total + 1, true}; }
    Nesting in_struct() const { return {arrays, structs + 1, total + 1, false}; }
    Nesting in_dict_entry() const { return {arrays, structs, total + 1, false}; }
    Nesting in_variant() const { return {0, 0, total + 1, false}; }
};

std::expected<std::size_t, DbusError> parse_type(std::string_view sig, Nesting nesting) {
    if (nesting.total > MAX_DEPTH) return fail("signature nests too deeply");
    if (sig.empty()) return fail("empty signature");
    char c = sig[0];
    if (is_basic_code(c) || c == 'v') return 1;
    if (c == 'a') {
        if (nesting.arrays >= MAX_ARRAY_NESTING) return fail("signature nests more than 32 arrays");
        auto inner = parse_type(sig.substr(1), nesting.in_array());
        if (!inner) return inner;
        return 1 + *inner;
    }
    if (c == '(') {
        if (nesting.structs >= MAX_STRUCT_NESTING) return fail("signature nests more than 32 structs");
        std::size_t pos = 1;
        if (pos >= sig.size()) return fail("unterminated struct in signature");
        if (sig[pos] == ')') return fail("empty struct in signature");
        while (true) {
            if (pos >= sig.size()) return fail("unterminated struct in signature");
            if (sig[pos] == ')') return pos + 1;
            auto field = parse_type(sig.substr(pos), nesting.in_struct());
            if (!field) return field;
            pos += *field;
        }
    }
    if (c == '{') {
        if (!nesting.array_element) return fail("dict entry outside an array");
        if (sig.size() < 2 || !is_basic_code(sig[1])) return fail("dict entry key must be a basic type");
        if (sig.size() == 2 || sig[2] == '}') return fail("dict entry must hold exactly two types");
        auto value = parse_type(sig.substr(2), nesting.in_dict_entry());
        if (!value) return value;
        std::size_t end = 2 + *value;
        if (end >= sig.size() || sig[end] != '}') return fail("dict entry must hold exactly two types");
        return end + 1;
    }
    return fail(fmt::format("unsupported type code {} in signature", char_literal(sig)));
}

}  // namespace

std::expected<std::size_t, DbusError> parse_complete_type(std::string_view sig, unsigned depth) {
    return parse_type(sig, Nesting{0, 0, depth, false});
}

std::expected<std::pair<std::string_view, std::string_view>, DbusError> split_first_type(std::string_view sig) {
    auto len = parse_complete_type(sig, 0);
    if (!len) return std::unexpected(len.error());
    return std::pair{sig.substr(0, *len), sig.substr(*len)};
}

std::expected<void, DbusError> validate_signature(std::string_view sig) {
    if (sig.size() > MAX_SIGNATURE_LENGTH) return fail("signature longer than 255 bytes");
    while (!sig.empty()) {
        auto len = parse_complete_type(sig, 0);
        if (!len) return std::unexpected(len.error());
        sig.remove_prefix(*len);
    }
    return {};
}

bool is_valid_object_path(std::string_view path) {
    if (path == "/") return true;
    if (path.empty() || path[0] != '/') return false;
    std::size_t element = 0;
    for (std::size_t i = 1; i < path.size(); ++i) {
        char c = path[i];
        if (c == '/') {
            if (element == 0) return false;
            element = 0;
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') {
            ++element;
        } else {
            return false;
        }
    }
    return element != 0;
}

std::size_t type_alignment(std::string_view type) {
    if (type.empty()) return 1;
    switch (type[0]) {
        case 'n':
        case 'q':
            return 2;
        case 'b':
        case 'i':
        case 'u':
        case 's':
        case 'o':
        case 'a':
            return 4;
        case 'x':
        case 't':
        case 'd':
        case '(':
        case '{':
            return 8;
        default:
            return 1;
    }
}

bool matches_signature(const DbusValue& value, std::string_view sig) {
    if (const auto* a = value.get_if<DbusValue::Array>()) {
        return sig.size() >= 1 && sig[0] == 'a' && sig.substr(1) == a->element_signature;
    }
    if (const auto* p = value.get_if<DbusValue::PackedArray>()) {
        return sig.size() >= 1 && sig[0] == 'a' && sig.substr(1) == p->element_signature;
    }
    if (const auto* f = value.get_if<DbusValue::FixedArray>()) {
        return sig.size() == 2 && sig[0] == 'a' && sig[1] == f->element_code();
    }
    if (const auto* s = value.get_if<DbusValue::Struct>()) {
        if (sig.size() < 2 || sig.front() != '(' || sig.back() != ')' || s->fields.empty()) return false;
        std::string_view inside = sig.substr(1, sig.size() - 2);
        for (const auto& field : s->fields) {
            if (inside.empty()) return false;
            auto split = split_first_type(inside);
            if (!split) return false;
            if (!matches_signature(field, split->first)) return false;
            inside = split->second;
        }
        return inside.empty();
    }
    if (const auto* d = value.get_if<DbusValue::DictEntry>()) {
        if (sig.size() < 2 || sig.front() != '{' || sig.back() != '}') return false;
        auto split = split_first_type(sig.substr(1, sig.size() - 2));
        if (!split) return false;
        return matches_signature(*d->key, split->first) && matches_signature(*d->value, split->second);
    }
    std::size_t i = value.index();
    char code = i < BASIC_CODES.size() ? BASIC_CODES[i] : 'v';
    return sig.size() == 1 && sig[0] == code;
}

// ---- Encoding ----

namespace {

std::expected<void, DbusError> encode_string(WireWriter& w, std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return fail("string contains a NUL byte");
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) return fail("string too long");
    // The peer drops a connection that sends malformed text, so it is refused here.
    if (!is_valid_utf8(text)) return fail("string is not UTF-8");
    w.pad_to(4);
    w.put_u32(static_cast<std::uint32_t>(text.size()));
    w.put_bytes(text);
    w.put_u8(0);
    return {};
}

std::expected<void, DbusError> encode_signature(WireWriter& w, std::string_view sig) {
    if (auto ok = validate_signature(sig); !ok) return ok;
    w.put_u8(static_cast<std::uint8_t>(sig.size()));
    w.put_bytes(sig);
    w.put_u8(0);
    return {};
}

}  // namespace

namespace {

std::expected<void, DbusError> encode_nested(WireWriter& w, const DbusValue& value, Nesting nesting);

// Bytes of one item of a fixed-size basic type on the wire, which is also its alignment.
std::size_t fixed_wire_size(char code) {
    switch (code) {
        case 'y':
            return 1;
        case 'n':
        case 'q':
            return 2;
        case 'b':
        case 'i':
        case 'u':
            return 4;
        default:
            return 8;
    }
}

// One fixed-size number's bits in the writer's byte order; the caller has aligned the writer for it.
template <class T>
void put_fixed_bits(WireWriter& w, T value) {
    if constexpr (sizeof(T) == 1) w.put_u8(std::bit_cast<std::uint8_t>(value));
    if constexpr (sizeof(T) == 2) w.put_u16(std::bit_cast<std::uint16_t>(value));
    if constexpr (sizeof(T) == 4) w.put_u32(std::bit_cast<std::uint32_t>(value));
    if constexpr (sizeof(T) == 8) w.put_u64(std::bit_cast<std::uint64_t>(value));
}

// A lone fixed-size number, at its own alignment.
template <class T>
std::expected<void, DbusError> encode_fixed(WireWriter& w, T value) {
    w.pad_to(sizeof(T));
    put_fixed_bits(w, value);
    return {};
}

// A boolean travels as a 32-bit 0 or 1.
std::expected<void, DbusError> encode_bool(WireWriter& w, bool value) {
    return encode_fixed(w, std::uint32_t{value ? 1U : 0U});
}

// Items of a fixed-size type in the writer's byte order, each at its own alignment (which, the
// array data being aligned for it, needs no padding between items).
template <class T>
void put_fixed_items(WireWriter& w, const std::vector<T>& items) {
    if constexpr (std::is_same_v<T, DbusValue::Bool>) {
        for (const auto& item : items) put_fixed_bits(w, std::uint32_t{item.value ? 1U : 0U});
    } else if constexpr (sizeof(T) == 1) {
        w.put_bytes(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(items.data()), items.size()));
    } else {
        for (const T item : items) put_fixed_bits(w, item);
    }
}

std::expected<void, DbusError> encode_array(WireWriter& w, const DbusValue::Array& v, Nesting nesting) {
    const std::string& element = v.element_signature;
    // The element type is read where it sits, so that the array's own nesting counts against the limits.
    auto len = parse_type(element, nesting.in_array());
    if (!len) return std::unexpected(len.error());
    if (*len != element.size()) {
        return fail(fmt::format("array element signature {} is not a single complete type", dbus::quoted(element)));
    }
    w.pad_to(4);
    std::size_t length_at = w.size();
    w.put_u32(0);
    w.pad_to(type_alignment(element));
    std::size_t start = w.size();
    for (const auto& item : v.items) {
        if (!matches_signature(item, element)) {
            return fail(fmt::format("array item {} does not match element signature {}", item.signature(), element));
        }
        if (auto ok = encode_nested(w, item, nesting.in_array()); !ok) return ok;
        // Stop early rather than building far past the limit.
        if (w.size() - start > MAX_ARRAY_LENGTH) return fail("array longer than 64 MiB");
    }
    std::size_t length = w.size() - start;
    if (length > MAX_ARRAY_LENGTH) return fail("array longer than 64 MiB");
    w.patch_u32(length_at, static_cast<std::uint32_t>(length));
    return {};
}

std::expected<void, DbusError> encode_fixed_array(WireWriter& w, const DbusValue::FixedArray& v, Nesting nesting) {
    const char code = v.element_code();
    if (auto len = parse_type(std::string_view(&code, 1), nesting.in_array()); !len) {
        return std::unexpected(len.error());
    }
    const std::size_t item_size = fixed_wire_size(code);
    if (v.size() > MAX_ARRAY_LENGTH / item_size) return fail("array longer than 64 MiB");
    w.pad_to(4);
    w.put_u32(static_cast<std::uint32_t>(v.size() * item_size));
    w.pad_to(item_size);
    std::visit([&](const auto& items) { put_fixed_items(w, items); }, v.items);
    return {};
}

std::expected<void, DbusError> encode_nested(WireWriter& w, const DbusValue& value, Nesting nesting) {
    if (nesting.total > MAX_DEPTH) return fail("value nests too deeply");
    using V = DbusValue;
    return std::visit(Overloaded{
                          [&](const V::Byte& v) { return encode_fixed(w, v.value); },
                          [&](const V::Bool& v) { return encode_bool(w, v.value); },
                          [&](const V::Int16& v) { return encode_fixed(w, v.value); },
                          [&](const V::UInt16& v) { return encode_fixed(w, v.value); },
                          [&](const V::Int32& v) { return encode_fixed(w, v.value); },
                          [&](const V::UInt32& v) { return encode_fixed(w, v.value); },
                          [&](const V::Int64& v) { return encode_fixed(w, v.value); },
                          [&](const V::UInt64& v) { return encode_fixed(w, v.value); },
                          [&](const V::Double& v) { return encode_fixed(w, v.value); },
                          [&](const V::String& v) { return encode_string(w, v.text); },
                          [&](const V::ObjectPath& v) -> std::expected<void, DbusError> {
                              if (!is_valid_object_path(v.text))
                                  return fail("invalid object path " + dbus::quoted(v.text));
                              return encode_string(w, v.text);
                          },
                          [&](const V::Signature& v) { return encode_signature(w, v.text); },
                          [&](const V::Array& v) { return encode_array(w, v, nesting); },
                          [&](const V::FixedArray& v) { return encode_fixed_array(w, v, nesting); },
                          [&](const V::PackedArray& v) -> std::expected<void, DbusError> {
                              auto plain = v.unpacked();
                              if (!plain) return std::unexpected(plain.error());
                              return encode_array(w, *plain, nesting);
                          },
                          [&](const V::Struct& v) -> std::expected<void, DbusError> {
                              if (v.fields.empty()) return fail("a struct needs at least one field");
                              if (nesting.structs >= MAX_STRUCT_NESTING)
                                  return fail("signature nests more than 32 structs");
                              w.pad_to(8);
                              for (const auto& field : v.fields) {
                                  if (auto ok = encode_nested(w, field, nesting.in_struct()); !ok) return ok;
                              }
                              return {};
                          },
                          [&](const V::DictEntry& v) -> std::expected<void, DbusError> {
                              if (!nesting.array_element) return fail("dict entry outside an array");
                              if (v.key->index() >= BASIC_CODES.size())
                                  return fail("dict entry key must be a basic type");
                              w.pad_to(8);
                              if (auto ok = encode_nested(w, *v.key, nesting.in_dict_entry()); !ok) return ok;
                              return encode_nested(w, *v.value, nesting.in_dict_entry());
                          },
                          [&](const V::Variant& v) -> std::expected<void, DbusError> {
                              // The inner signature is checked as a signature of its own, which is how the
                              // peer reads it: a dict entry or too many arrays in it are refused here.
                              std::string sig = v.inner->signature();
                              if (auto ok = encode_signature(w, sig); !ok) return ok;
                              return encode_nested(w, *v.inner, nesting.in_variant());
                          },
                      },
                      value.repr());
}

}  // namespace

std::expected<void, DbusError> encode_value(WireWriter& w, const DbusValue& value, unsigned depth) {
    return encode_nested(w, value, Nesting{0, 0, depth, false});
}

// ---- Decoding ----

namespace {

// A string body of `length` bytes at the reader's position, followed by its NUL.
std::expected<std::string, DbusError> read_text(WireReader& r, std::size_t length, std::string_view what) {
    // The text and its terminating NUL must both fit.
    if (length >= r.remaining()) return fail("message truncated");
    auto bytes = r.read_bytes(length + 1);
    if (!bytes) return std::unexpected(bytes.error());
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), length);
    bool is_signature = what == "signature";
    if ((*bytes)[length] != 0 || text.find('\0') != std::string_view::npos) {
        return fail(is_signature ? "signature is not NUL-terminated" : "string is not NUL-terminated");
    }
    if (!is_valid_utf8(text)) return fail(is_signature ? "signature is not ASCII" : "string is not UTF-8");
    if (auto charged = r.charge(length); !charged) return std::unexpected(charged.error());
    return std::string(text);
}

std::expected<std::string, DbusError> read_string(WireReader& r) {
    auto length = r.read_u32();
    if (!length) return std::unexpected(length.error());
    return read_text(r, *length, "string");
}

std::expected<std::string, DbusError> read_signature(WireReader& r) {
    auto length = r.read_u8();
    if (!length) return std::unexpected(length.error());
    auto text = read_text(r, *length, "signature");
    if (!text) return text;
    if (auto ok = validate_signature(*text); !ok) return std::unexpected(ok.error());
    return text;
}

// The inside of a struct or dict-entry type (closed by `close`), or none when the type is not
// one well-formed container of that kind.
std::optional<std::string_view> container_inside(std::string_view type, char close) {
    if (type.size() < 2 || type.back() != close) return std::nullopt;
    auto len = parse_type(type, Nesting{0, 0, 0, close == '}'});
    if (!len || *len != type.size()) return std::nullopt;
    return type.substr(1, type.size() - 2);
}

// The `length` bytes of an array of a fixed-size type at the reader's position, copied in one go:
// a large array from a peer costs its own size and one pass, not one value per item.
template <class T>
std::expected<DbusValue, DbusError> read_fixed_items(WireReader& r, std::size_t length) {
    constexpr bool is_bool = std::is_same_v<T, DbusValue::Bool>;
    constexpr std::size_t wire_size = is_bool ? 4 : sizeof(T);
    if (length % wire_size != 0) return fail("array items overrun the array length");
    if (auto charged = r.charge(length / wire_size * sizeof(T)); !charged) return std::unexpected(charged.error());
    auto raw = r.read_bytes(length);
    if (!raw) return std::unexpected(raw.error());
    std::vector<T> items(length / wire_size);
    if constexpr (is_bool) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            std::uint32_t v = 0;
            std::memcpy(&v, raw->data() + 4 * i, 4);
            v = swap_if(v, r.order());
            if (v > 1) return fail(fmt::format("boolean holds {}", v));
            items[i].value = v == 1;
        }
    } else {
        if (length != 0) std::memcpy(items.data(), raw->data(), length);
        if constexpr (sizeof(T) > 1) {
            using Unsigned = std::conditional_t<sizeof(T) == 2, std::uint16_t,
                                                std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>;
            if (swap_if(Unsigned{1}, r.order()) != 1) {
                for (T& item : items) item = std::bit_cast<T>(std::byteswap(std::bit_cast<Unsigned>(item)));
            }
        }
    }
    return DbusValue::FixedArray{std::move(items)};
}

std::expected<DbusValue, DbusError> read_fixed_array(WireReader& r, char code, std::size_t length) {
    switch (code) {
        case 'y':
            return read_fixed_items<std::uint8_t>(r, length);
        case 'b':
            return read_fixed_items<DbusValue::Bool>(r, length);
        case 'n':
            return read_fixed_items<std::int16_t>(r, length);
        case 'q':
            return read_fixed_items<std::uint16_t>(r, length);
        case 'i':
            return read_fixed_items<std::int32_t>(r, length);
        case 'u':
            return read_fixed_items<std::uint32_t>(r, length);
        case 'x':
            return read_fixed_items<std::int64_t>(r, length);
        case 't':
            return read_fixed_items<std::uint64_t>(r, length);
        default:
            return read_fixed_items<double>(r, length);
    }
}

std::expected<DbusValue, DbusError> cannot_read_type(std::string_view type) {
    return fail("cannot read type " + dbus::quoted(type));
}

// A value of one of the fixed-size basic types, named by its type code.
std::expected<DbusValue, DbusError> decode_fixed_value(WireReader& r, char code) {
    using V = DbusValue;
    switch (code) {
        case 'y': {
            auto v = r.read_u8();
            if (!v) return std::unexpected(v.error());
            return V::Byte{*v};
        }
        case 'b': {
            auto v = r.read_u32();
            if (!v) return std::unexpected(v.error());
            if (*v > 1) return fail(fmt::format("boolean holds {}", *v));
            return V::Bool{*v == 1};
        }
        case 'n':
        case 'q': {
            auto v = r.read_u16();
            if (!v) return std::unexpected(v.error());
            if (code == 'n') return V::Int16{static_cast<std::int16_t>(*v)};
            return V::UInt16{*v};
        }
        case 'i':
        case 'u': {
            auto v = r.read_u32();
            if (!v) return std::unexpected(v.error());
            if (code == 'i') return V::Int32{static_cast<std::int32_t>(*v)};
            return V::UInt32{*v};
        }
        default: {
            auto v = r.read_u64();
            if (!v) return std::unexpected(v.error());
            if (code == 'x') return V::Int64{static_cast<std::int64_t>(*v)};
            if (code == 't') return V::UInt64{*v};
            return V::Double{std::bit_cast<double>(*v)};
        }
    }
}

// A string, object path or signature, named by its type code.
std::expected<DbusValue, DbusError> decode_text_value(WireReader& r, char code) {
    using V = DbusValue;
    if (code == 'g') {
        auto text = read_signature(r);
        if (!text) return std::unexpected(text.error());
        return V::Signature{std::move(*text)};
    }
    auto text = read_string(r);
    if (!text) return std::unexpected(text.error());
    if (code == 's') return V::String{std::move(*text)};
    if (!is_valid_object_path(*text)) return fail("invalid object path " + dbus::quoted(*text));
    return V::ObjectPath{std::move(*text)};
}

std::expected<DbusValue, DbusError> decode_array_value(WireReader& r, std::string_view type, unsigned depth) {
    auto length = r.read_u32();
    if (!length) return std::unexpected(length.error());
    if (*length > MAX_ARRAY_LENGTH) return fail("array longer than 64 MiB");
    std::string_view element = type.substr(1);
    if (auto ok = r.align(type_alignment(element)); !ok) return std::unexpected(ok.error());
    // The length is at most 64 MiB, so this cannot overflow.
    if (*length > r.remaining()) return fail("array runs past the message");
    if (element.size() == 1 && FIXED_CODES.find(element[0]) != std::string_view::npos) {
        if (*length > 0 && depth + 1 > MAX_DEPTH) return fail("value nests too deeply");
        return read_fixed_array(r, element[0], *length);
    }
    const std::size_t start = r.position();
    const std::size_t end = start + *length;
    DbusValue::Array array{std::string(element), {}};
    // Every item is read, so that a malformed one is found here; past MAX_UNPACKED_ITEMS they are
    // dropped again at once and the array keeps its wire form instead.
    std::uint32_t count = 0;
    const std::size_t before = r.decoded_size();
    while (r.position() < end) {
        const std::size_t mark = r.decoded_size();
        auto item = decode_value(r, element, depth + 1);
        if (!item) return item;
        count += 1;
        if (count <= MAX_UNPACKED_ITEMS) {
            array.items.push_back(std::move(*item));
        } else {
            if (count == MAX_UNPACKED_ITEMS + 1) std::vector<DbusValue>().swap(array.items);
            r.release_to(mark);
        }
    }
    if (r.position() > end) return fail("array items overrun the array length");
    if (count <= MAX_UNPACKED_ITEMS) return array;
    r.release_to(before);
    const auto lead = static_cast<std::uint8_t>(start % 8);
    if (auto charged = r.charge(lead + *length); !charged) {
        return std::unexpected(charged.error());
    }
    auto data = std::make_shared<std::vector<std::uint8_t>>(lead + *length, std::uint8_t{0});
    std::memcpy(data->data() + lead, r.data().data() + start, *length);
    return DbusValue::PackedArray{std::move(array.element_signature), std::move(data), count, lead, r.order(),
                                  static_cast<std::uint8_t>(depth)};
}

std::expected<DbusValue, DbusError> decode_struct_value(WireReader& r, std::string_view type, unsigned depth) {
    auto inside = container_inside(type, ')');
    if (!inside) return cannot_read_type(type);
    if (auto ok = r.align(8); !ok) return std::unexpected(ok.error());
    DbusValue::Struct result;
    std::string_view rest = *inside;
    while (!rest.empty()) {
        auto split = split_first_type(rest);
        if (!split) return std::unexpected(split.error());
        auto field = decode_value(r, split->first, depth + 1);
        if (!field) return field;
        result.fields.push_back(std::move(*field));
        rest = split->second;
    }
    return result;
}

std::expected<DbusValue, DbusError> decode_dict_entry_value(WireReader& r, std::string_view type, unsigned depth) {
    auto inside = container_inside(type, '}');
    if (!inside) return cannot_read_type(type);
    if (auto ok = r.align(8); !ok) return std::unexpected(ok.error());
    auto split = split_first_type(*inside);
    if (!split) return std::unexpected(split.error());
    auto key = decode_value(r, split->first, depth + 1);
    if (!key) return key;
    auto value = decode_value(r, split->second, depth + 1);
    if (!value) return value;
    return DbusValue::DictEntry{std::move(*key), std::move(*value)};
}

std::expected<DbusValue, DbusError> decode_variant_value(WireReader& r, unsigned depth) {
    auto sig = read_signature(r);
    if (!sig) return std::unexpected(sig.error());
    auto split = split_first_type(*sig);
    if (!split) return std::unexpected(split.error());
    if (!split->second.empty()) return fail("variant signature is not a single complete type");
    auto inner = decode_value(r, split->first, depth + 1);
    if (!inner) return inner;
    return DbusValue::Variant{std::move(*inner)};
}

}  // namespace

std::expected<DbusValue, DbusError> decode_value(WireReader& r, std::string_view type, unsigned depth) {
    if (depth > MAX_DEPTH) return fail("value nests too deeply");
    if (type.empty()) return cannot_read_type(type);
    // Each value's own size; what it owns beyond that (text, items, boxed children) is counted where
    // it is read.
    if (auto charged = r.charge(sizeof(DbusValue)); !charged) return std::unexpected(charged.error());
    switch (type[0]) {
        case 'y':
        case 'b':
        case 'n':
        case 'q':
        case 'i':
        case 'u':
        case 'x':
        case 't':
        case 'd':
            return decode_fixed_value(r, type[0]);
        case 's':
        case 'o':
        case 'g':
            return decode_text_value(r, type[0]);
        case 'a':
            return decode_array_value(r, type, depth);
        case '(':
            return decode_struct_value(r, type, depth);
        case '{':
            return decode_dict_entry_value(r, type, depth);
        case 'v':
            return decode_variant_value(r, depth);
        default:
            return cannot_read_type(type);
    }
}

}  // namespace qel_platform_linux::dbus
