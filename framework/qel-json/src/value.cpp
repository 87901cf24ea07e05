#include "qel_json/value.hpp"

#include <variant>

namespace qel_json {

Value Codec<Value>::read(Reader& reader) {
    switch (reader.peek()) {
        case Kind::Null:
            reader.read_null();
            return nullptr;
        case Kind::Boolean:
            return reader.read_bool();
        case Kind::Integer:
            return std::visit([](auto number) { return Value(number); }, reader.read_wide_integer());
        case Kind::Float:
            return reader.read_double();
        case Kind::String:
            return reader.read_string();
        case Kind::Array: {
            Value array = Value::array();
            reader.begin_array();
            while (reader.next_element()) array.push_back(read(reader));
            return array;
        }
        case Kind::Object: {
            Value object = Value::object();
            reader.begin_object();
            // The reader has refused repeated names, so every member is new here.
            while (std::optional<std::string> name = reader.next_member())
                object.emplace(std::move(*name), read(reader));
            return object;
        }
    }
    return nullptr;
}

void Codec<Value>::write(Writer& writer, const Value& value) {
    switch (value.type()) {
        case Value::value_t::null:
            writer.null();
            return;
        case Value::value_t::boolean:
            writer.boolean(value.get<bool>());
            return;
        case Value::value_t::number_integer:
            writer.integer(value.get<std::int64_t>());
            return;
        case Value::value_t::number_unsigned:
            writer.unsigned_integer(value.get<std::uint64_t>());
            return;
        case Value::value_t::number_float:
            writer.number(value.get<double>());
            return;
        case Value::value_t::string:
            writer.string(value.get_ref<const std::string&>());
            return;
        case Value::value_t::array:
            writer.begin_array();
            for (const Value& element : value) write(writer, element);
            writer.end_array();
            return;
        case Value::value_t::object:
            writer.begin_object();
            for (const auto& [name, member] : value.items()) {
                writer.key(name);
                write(writer, member);
            }
            writer.end_object();
            return;
        case Value::value_t::binary:
        case Value::value_t::discarded:
            break;
    }
    writer.fail("a value of this kind has no JSON text");
}

}  // namespace qel_json
