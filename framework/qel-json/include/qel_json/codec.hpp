#pragma once
// Reading and writing typed values: `qel_json::read<T>(text)` and `qel_json::write(value)`, both
// driven by `Codec<T>`. Codecs exist for booleans, integers (range-checked), doubles and floats,
// strings, vectors, optionals (null when absent), enumerations with a table, and records that
// describe their members once:
//
//     struct Settings {
//         bool sounds = true;
//         bool vibrations = true;
//         static constexpr auto json_record() {
//             return qel_json::record(qel_json::defaulted("sounds", &Settings::sounds),
//                                     qel_json::required("vibrations", &Settings::vibrations));
//         }
//     };
//
// A record is written as an object with its members in declaration order. Reading takes the members
// in any order, skips (but still checks) members the record does not know, fails on a missing
// required member, and leaves a missing defaulted member at its value in a default-constructed
// record. A record built with `.accept_array()` may also be read from an array of its members in
// declaration order; trailing defaulted members may be left out there.
//
// Any other type gets a codec by specialising `Codec` with `static T read(Reader&)` and
// `static void write(Writer&, const T&)`.

#include "qel_json/writer.hpp"
#include "qel_json/reader.hpp"

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace qel_json {

template <class T>
struct Codec;

template <class T>
concept Codable = requires(Reader& reader, Writer& writer, const T& value) {
    { Codec<T>::read(reader) } -> std::same_as<T>;
    Codec<T>::write(writer, value);
};

// Reads one value of type T that must fill the whole text (whitespace around it is allowed).
template <Codable T>
std::expected<T, Error> read(std::string_view text, ReadOptions options = {}) {
    Reader reader(text, options);
    try {
        T value = Codec<T>::read(reader);
        reader.finish();
        return value;
    } catch (detail::ReadFailure& failure) {
        return std::unexpected(std::move(failure.error));
    }
}

// The compact text of `value`, or the writer's failure.
template <Codable T>
std::expected<std::string, Error> write(const T& value) {
    Writer writer;
    Codec<T>::write(writer, value);
    return std::move(writer).finish();
}

// --- scalars, strings, containers ---------------------------------------------------------------

template <>
struct Codec<bool> {
    static bool read(Reader& reader) { return reader.read_bool(); }
    static void write(Writer& writer, bool value) { writer.boolean(value); }
};

template <class T>
concept JsonInteger =
    std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, wchar_t> &&
    !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;

template <JsonInteger I>
struct Codec<I> {
    static I read(Reader& reader) { return reader.read_integer<I>(); }
    static void write(Writer& writer, I value) {
        if constexpr (std::is_signed_v<I>) {
            writer.integer(value);
        } else {
            writer.unsigned_integer(value);
        }
    }
};

template <>
struct Codec<double> {
    static double read(Reader& reader) { return reader.read_double(); }
    static void write(Writer& writer, double value) { writer.number(value); }
};

template <>
struct Codec<float> {
    static float read(Reader& reader) { return reader.read_float(); }
    static void write(Writer& writer, float value) { writer.number(value); }
};

template <>
struct Codec<std::string> {
    static std::string read(Reader& reader) { return reader.read_string(); }
    static void write(Writer& writer, const std::string& value) { writer.string(value); }
};

template <Codable T>
struct Codec<std::vector<T>> {
    static std::vector<T> read(Reader& reader) {
        std::vector<T> values;
        reader.begin_array();
        while (reader.next_element()) values.push_back(Codec<T>::read(reader));
        return values;
    }
    static void write(Writer& writer, const std::vector<T>& values) {
        writer.begin_array();
        for (const auto& value : values) Codec<T>::write(writer, value);
        writer.end_array();
    }
};

// Reads an array of exactly `length` elements, each with `element(index)`; a shorter or longer
// array is an error ("expected an array of length <length>", at the array).
template <class Element>
void read_exactly(Reader& reader, std::size_t length, Element&& element) {
    const std::size_t at = reader.value_offset();
    reader.begin_array();
    std::size_t index = 0;
    while (reader.next_element()) {
        if (index == length) reader.fail_at(at, "expected an array of length " + std::to_string(length));
        element(index++);
    }
    if (index != length) reader.fail_at(at, "expected an array of length " + std::to_string(length));
}

// A fixed-size array: exactly N elements, a shorter or longer array is an error.
template <Codable T, std::size_t N>
struct Codec<std::array<T, N>> {
    static std::array<T, N> read(Reader& reader) {
        std::array<T, N> values{};
        read_exactly(reader, N, [&](std::size_t i) { values[i] = Codec<T>::read(reader); });
        return values;
    }
    static void write(Writer& writer, const std::array<T, N>& values) {
        writer.begin_array();
        for (const auto& value : values) Codec<T>::write(writer, value);
        writer.end_array();
    }
};

template <Codable T>
struct Codec<std::optional<T>> {
    static std::optional<T> read(Reader& reader) {
        if (reader.peek() == Kind::Null) {
            reader.read_null();
            return std::nullopt;
        }
        return Codec<T>::read(reader);
    }
    static void write(Writer& writer, const std::optional<T>& value) {
        if (value) {
            Codec<T>::write(writer, *value);
        } else {
            writer.null();
        }
    }
};

// --- enumerations ---------------------------------------------------------------------------------

// How an enumeration appears in a document: its underlying number, or a name.
enum class EnumForm : std::uint8_t { Number, Name };

template <class E>
struct EnumValue {
    E value;
    std::string_view name;
};

// Specialise for each enumeration that documents hold; only the listed values read back (a name
// also reads from its single-member object form, and is always written as a string):
//
//     template <>
//     struct qel_json::Enum<Difficulty> {
//         static constexpr qel_json::EnumForm form = qel_json::EnumForm::Name;
//         static constexpr std::array<qel_json::EnumValue<Difficulty>, 2> values{{
//             {Difficulty::Easy, "easy"}, {Difficulty::Hard, "hard"}}};
//     };
template <class E>
struct Enum;

template <class E>
requires std::is_enum_v<E> && requires {
    { Enum<E>::form } -> std::convertible_to<EnumForm>;
    Enum<E>::values;
}
struct Codec<E> {
    using Underlying = std::underlying_type_t<E>;

    static E read(Reader& reader) {
        std::size_t at = reader.value_offset();
        if constexpr (Enum<E>::form == EnumForm::Name) {
            std::string name = detail::read_enum_name(reader);
            for (const EnumValue<E>& entry : Enum<E>::values) {
                if (entry.name == name) return entry.value;
            }
            reader.fail_at(at, "unknown name \"" + std::string(detail::cut_on_character(name, 40)) + "\"");
        } else {
            Underlying number = Codec<Underlying>::read(reader);
            for (const EnumValue<E>& entry : Enum<E>::values) {
                if (static_cast<Underlying>(entry.value) == number) return entry.value;
            }
            reader.fail_at(at, "unknown value " + std::to_string(+number));
        }
    }

    static void write(Writer& writer, E value) {
        if constexpr (Enum<E>::form == EnumForm::Name) {
            for (const EnumValue<E>& entry : Enum<E>::values) {
                if (entry.value == value) return writer.string(entry.name);
            }
            // A value outside the table would not read back: refuse it here instead.
            writer.fail("an enumeration value has no name (" + std::to_string(+static_cast<Underlying>(value)) + ")");
        } else {
            Codec<Underlying>::write(writer, static_cast<Underlying>(value));
        }
    }
};

// --- records --------------------------------------------------------------------------------------

enum class Presence : std::uint8_t { Required, Defaulted };

template <class R, class M>
struct Field {
    std::string_view name;
    M R::*member;
    Presence presence;
};

// A member that must be present.
template <class R, class M>
constexpr Field<R, M> required(std::string_view name, M R::*member) {
    return {name, member, Presence::Required};
}

// A member that may be absent: it then keeps its value in a default-constructed record.
template <class R, class M>
constexpr Field<R, M> defaulted(std::string_view name, M R::*member) {
    return {name, member, Presence::Defaulted};
}

template <class R, class... M>
struct Record {
    std::tuple<Field<R, M>...> fields;
    bool array_form = false;

    // Also read the record from an array of its members in declaration order.
    constexpr Record accept_array() const {
        Record copy = *this;
        copy.array_form = true;
        return copy;
    }
};

template <class R, class... M>
constexpr Record<R, M...> record(Field<R, M>... fields) {
    return {std::tuple<Field<R, M>...>(fields...), false};
}

template <class T>
concept Described = requires {
    T::json_record();
};

template <Described T>
struct Codec<T> {
    static constexpr auto description = T::json_record();
    static constexpr std::size_t count = std::tuple_size_v<decltype(description.fields)>;
    using Indices = std::make_index_sequence<count>;

    static T read(Reader& reader) {
        std::size_t start = reader.value_offset();
        T record{};
        std::array<bool, count> seen{};
        if (description.array_form && reader.peek() == Kind::Array) {
            reader.begin_array();
            std::size_t index = 0;
            while (reader.next_element()) {
                if (index == count) {
                    reader.fail_at(reader.value_offset(),
                                   "more than " + std::to_string(count) + " elements for a record");
                }
                read_field_at(reader, record, index);
                seen[index++] = true;
            }
        } else {
            reader.begin_object();
            while (std::optional<std::string> name = reader.next_member()) {
                std::optional<std::size_t> index = field_index(*name);
                if (!index) {
                    reader.skip_value();
                    continue;
                }
                read_field_at(reader, record, *index);
                seen[*index] = true;
            }
        }
        check_required(reader, seen, start, Indices{});
        return record;
    }

    static void write(Writer& writer, const T& record) {
        writer.begin_object();
        write_fields(writer, record, Indices{});
        writer.end_object();
    }

private:
    static std::optional<std::size_t> field_index(std::string_view name) {
        return [&]<std::size_t... I>(std::index_sequence<I...>)->std::optional<std::size_t> {
            std::optional<std::size_t> found;
            ((std::get<I>(description.fields).name == name ? (found = I, true) : false) || ...);
            return found;
        }
        (Indices{});
    }

    static void read_field_at(Reader& reader, T& record, std::size_t index) {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((I == index ? (read_field<I>(reader, record), true) : false) || ...);
        }
        (Indices{});
    }

    template <std::size_t I>
    static void read_field(Reader& reader, T& record) {
        constexpr auto field = std::get<I>(description.fields);
        using Member = std::remove_cvref_t<decltype(record.*(field.member))>;
        record.*(field.member) = Codec<Member>::read(reader);
    }

    template <std::size_t... I>
    static void check_required(Reader& reader, const std::array<bool, count>& seen, std::size_t start,
                               std::index_sequence<I...>) {
        (check_one<I>(reader, seen, start), ...);
    }

    template <std::size_t I>
    static void check_one(Reader& reader, const std::array<bool, count>& seen, std::size_t start) {
        constexpr auto field = std::get<I>(description.fields);
        if (field.presence == Presence::Required && !seen[I]) {
            reader.fail_at(start, "missing member \"" + std::string(field.name) + "\"");
        }
    }

    template <std::size_t... I>
    static void write_fields(Writer& writer, const T& record, std::index_sequence<I...>) {
        (write_field<I>(writer, record), ...);
    }

    template <std::size_t I>
    static void write_field(Writer& writer, const T& record) {
        constexpr auto field = std::get<I>(description.fields);
        using Member = std::remove_cvref_t<decltype(record.*(field.member))>;
        writer.key(field.name);
        Codec<Member>::write(writer, record.*(field.member));
    }
};

}  // namespace qel_json
