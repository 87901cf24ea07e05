#pragma once
// Reading and writing a step record field by field, from the record's `fields()` list.

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "qel_script_protocol/de.hpp"
#include "qel_script_protocol/memory.hpp"
#include "qel_script_protocol/step.hpp"

namespace qel_script_protocol::detail {

// A body decoding error; its text is complete, the caller adds the position.
struct BodyFailure {
    std::string message;
};

[[noreturn]] inline void fail_body(std::string message) { throw BodyFailure{std::move(message)}; }

[[noreturn]] inline void invalid_type(const Json& value, std::string_view expected) {
    fail_body("invalid type: " + de::found_part(value) + ", expected " + std::string(expected));
}
[[noreturn]] inline void invalid_value(const Json& value, std::string_view expected) {
    fail_body("invalid value: " + de::found_part(value) + ", expected " + std::string(expected));
}
[[noreturn]] inline void invalid_length(std::size_t n, std::string_view expected) {
    fail_body("invalid length " + std::to_string(n) + ", expected " + std::string(expected));
}
inline std::string elements_in_sequence(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " element in sequence" : " elements in sequence");
}

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// --- writing ------------------------------------------------------------------------------------

inline Json encode(const std::string& value) { return value; }
inline Json encode(bool value) { return value; }
inline Json encode(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }
inline Json encode(std::uint8_t value) { return static_cast<std::uint64_t>(value); }
inline Json encode(std::uint32_t value) { return static_cast<std::uint64_t>(value); }
inline Json encode(std::uint64_t value) { return value; }
inline Json encode(std::int64_t value) { return value; }
inline Json encode(const Point& point) { return Json::array({encode(point.x), encode(point.y)}); }
inline Json encode(const std::vector<Point>& points) {
    Json array = Json::array();
    for (const Point& point : points) array.push_back(encode(point));
    return array;
}
inline Json encode(const std::vector<std::string>& texts) {
    Json array = Json::array();
    for (const std::string& text : texts) array.push_back(text);
    return array;
}
inline Json encode(const JsonMap& map) { return Json(map); }
inline Json encode(const Json& value) { return value; }
inline Json encode(DialogMode mode) { return mode == DialogMode::Native ? "native" : "scripted"; }
inline Json encode(ShotPolicy policy) {
    switch (policy) {
        case ShotPolicy::Never:
            return "never";
        case ShotPolicy::OnFailure:
            return "on-failure";
        case ShotPolicy::Always:
            return "always";
    }
    return "on-failure";
}
template <class T>
Json encode(const std::optional<T>& value) {
    return value ? encode(*value) : Json(nullptr);
}

template <class R, class M>
void write_field(const R& record, const Field<R, M>& field, Json& object) {
    const M& member = record.*(field.member);
    if constexpr (IsOptional<M>::value) {
        if (field.omit == Omit::WhenAbsent && !member) return;
    }
    if constexpr (std::is_same_v<M, bool>) {
        if (field.omit == Omit::WhenFalse && !member) return;
    }
    object[std::string(field.name)] = encode(member);
}

template <class R>
void write_fields(const R& record, Json& object) {
    std::apply([&](const auto&... field) { (write_field(record, field, object), ...); }, R::fields());
}

// --- reading one value --------------------------------------------------------------------------

inline std::string_view integer_word(Word word) {
    switch (word) {
        case Word::U64:
            return "u64";
        case Word::Usize:
            return "usize";
        case Word::U32:
            return "u32";
        case Word::U8:
            return "u8";
        default:
            return "i64";
    }
}

inline void decode(const Json& value, Word, std::string& out) {
    if (!value.is_string()) invalid_type(value, "a string");
    out = value.get<std::string>();
}
inline void decode(const Json& value, Word, double& out) {
    if (!value.is_number()) invalid_type(value, "f64");
    out = value.get<double>();
}
inline void decode(const Json& value, Word, bool& out) {
    if (!value.is_boolean()) invalid_type(value, "a boolean");
    out = value.get<bool>();
}

// A whole number within [0, high]: negative or too large is an invalid value, anything else that
// is not a whole number an invalid type.
inline std::uint64_t decode_unsigned(const Json& value, std::uint64_t high, std::string_view word) {
    if (value.is_number_unsigned()) {
        std::uint64_t number = value.get<std::uint64_t>();
        if (number > high) invalid_value(value, word);
        return number;
    }
    if (value.is_number_integer()) {
        std::int64_t number = value.get<std::int64_t>();
        if (number < 0 || static_cast<std::uint64_t>(number) > high) invalid_value(value, word);
        return static_cast<std::uint64_t>(number);
    }
    invalid_type(value, word);
}

inline void decode(const Json& value, Word word, std::uint64_t& out) {
    if (word == Word::MemorySize) {
        std::string_view error;
        std::optional<std::uint64_t> bytes = de::memory_size(value, error);
        if (!bytes) fail_body(std::string(error));
        out = *bytes;
        return;
    }
    out = decode_unsigned(value, std::numeric_limits<std::uint64_t>::max(), integer_word(word));
}
inline void decode(const Json& value, Word word, std::uint32_t& out) {
    out = static_cast<std::uint32_t>(
        decode_unsigned(value, std::numeric_limits<std::uint32_t>::max(), integer_word(word)));
}
inline void decode(const Json& value, Word word, std::uint8_t& out) {
    out =
        static_cast<std::uint8_t>(decode_unsigned(value, std::numeric_limits<std::uint8_t>::max(), integer_word(word)));
}
inline void decode(const Json& value, Word, std::int64_t& out) {
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        out = value.get<std::int64_t>();
        return;
    }
    if (value.is_number_unsigned()) {
        std::uint64_t number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) invalid_value(value, "i64");
        out = static_cast<std::int64_t>(number);
        return;
    }
    invalid_type(value, "i64");
}
inline void decode(const Json& value, Word word, Point& out) {
    if (!value.is_array()) invalid_type(value, "an array of length 2");
    std::size_t n = value.size();
    if (n >= 1) decode(value[0], word, out.x);
    if (n >= 2) decode(value[1], word, out.y);
    if (n < 2) invalid_length(n, "an array of length 2");
    if (n > 2) invalid_length(n, elements_in_sequence(2));
}
template <class T>
void decode(const Json& value, Word word, std::vector<T>& out) {
    if (!value.is_array()) invalid_type(value, "a sequence");
    out.clear();
    for (const Json& element : value) {
        T item{};
        decode(element, word, item);
        out.push_back(std::move(item));
    }
}
inline void decode(const Json& value, Word, JsonMap& out) {
    if (!value.is_object()) invalid_type(value, "a map");
    out = value.get<JsonMap>();
}
inline void decode(const Json& value, Word, Json& out) { out = value; }

// Enumerations: a string naming the variant, or an object whose single member does (its value null
// or an empty object).
template <class E, std::size_t N>
E decode_enum(const Json& value, const std::array<std::pair<std::string_view, E>, N>& variants) {
    std::string name;
    if (value.is_string()) {
        name = value.get<std::string>();
    } else if (value.is_object()) {
        if (value.size() != 1) fail_body("invalid value: map, expected map with a single key");
        name = value.begin().key();
    } else {
        invalid_type(value, "string or map");
    }
    for (const auto& [text, variant] : variants) {
        if (text != name) continue;
        if (value.is_object()) {
            const Json& unit = value.begin().value();
            if (!unit.is_null() && !(unit.is_object() && unit.empty())) invalid_type(unit, "unit");
        }
        return variant;
    }
    std::string choices;
    if (N == 2) {
        choices = "`" + std::string(variants[0].first) + "` or `" + std::string(variants[1].first) + "`";
    } else {
        choices = "one of ";
        for (std::size_t i = 0; i < N; ++i) choices += (i ? ", `" : "`") + std::string(variants[i].first) + "`";
    }
    fail_body("unknown variant `" + name + "`, expected " + choices);
}

inline void decode(const Json& value, Word, DialogMode& out) {
    static constexpr std::array<std::pair<std::string_view, DialogMode>, 2> kModes{
        {{"native", DialogMode::Native}, {"scripted", DialogMode::Scripted}}};
    out = decode_enum(value, kModes);
}
inline void decode(const Json& value, Word, ShotPolicy& out) {
    static constexpr std::array<std::pair<std::string_view, ShotPolicy>, 3> kPolicies{
        {{"never", ShotPolicy::Never}, {"on-failure", ShotPolicy::OnFailure}, {"always", ShotPolicy::Always}}};
    out = decode_enum(value, kPolicies);
}

template <class R, class M>
void decode_field(const Field<R, M>& field, const Json& value, R& record) {
    M& member = record.*(field.member);
    if constexpr (IsOptional<M>::value) {
        if (value.is_null()) {
            member.reset();
            return;
        }
        typename M::value_type inner{};
        decode(value, field.word, inner);
        member = std::move(inner);
    } else {
        decode(value, field.word, member);
    }
}

// --- reading a body -----------------------------------------------------------------------------

// The members of an object body besides "op", in the order they arrived.
using BodyMembers = std::vector<std::pair<std::string, Json>>;

template <class Tuple, class F, std::size_t... I>
void for_each_indexed(const Tuple& tuple, F&& f, std::index_sequence<I...>) {
    (f(std::integral_constant<std::size_t, I>{}, std::get<I>(tuple)), ...);
}
template <class Tuple, class F>
void for_each_field(const Tuple& tuple, F&& f) {
    for_each_indexed(tuple, std::forward<F>(f), std::make_index_sequence<std::tuple_size_v<Tuple>>{});
}

template <class R>
R decode_object_body(const BodyMembers& members) {
    constexpr auto fields = R::fields();
    constexpr std::size_t N = std::tuple_size_v<decltype(fields)>;
    R record{};
    std::array<bool, N> seen{};
    for (const auto& [name, value] : members) {
        bool matched = false;
        for_each_field(fields, [&](auto index, const auto& field) {
            if (matched || field.name != name) return;
            matched = true;
            if (seen[index]) fail_body("duplicate field `" + std::string(field.name) + "`");
            seen[index] = true;
            decode_field(field, value, record);
        });
    }
    for_each_field(fields, [&](auto index, const auto& field) {
        if (!seen[index] && field.presence == Presence::Required)
            fail_body("missing field `" + std::string(field.name) + "`");
    });
    return record;
}

template <class R>
R decode_array_body(const std::vector<Json>& elements) {
    constexpr auto fields = R::fields();
    constexpr std::size_t N = std::tuple_size_v<decltype(fields)>;
    R record{};
    for_each_field(fields, [&](auto index, const auto& field) {
        if (index < elements.size()) {
            decode_field(field, elements[index], record);
        } else if (field.presence == Presence::Required) {
            invalid_length(index, "struct variant Step::" + std::string(op_type_name(R::kOp)) + " with " +
                                      std::to_string(N) + (N == 1 ? " element" : " elements"));
        }
    });
    if (elements.size() > N) invalid_length(elements.size(), elements_in_sequence(N));
    return record;
}

}  // namespace qel_script_protocol::detail
