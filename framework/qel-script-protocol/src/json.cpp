#include "qel_script_protocol/json.hpp"

#include <utility>

namespace qel_script_protocol {

void write_json(qel_json::Writer& writer, const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
        case Json::value_t::binary:
            writer.null();
            return;
        case Json::value_t::boolean:
            writer.boolean(value.get<bool>());
            return;
        case Json::value_t::number_integer:
            writer.integer(value.get<std::int64_t>());
            return;
        case Json::value_t::number_unsigned:
            writer.unsigned_integer(value.get<std::uint64_t>());
            return;
        case Json::value_t::number_float:
            writer.number(value.get<double>());
            return;
        case Json::value_t::string:
            writer.string(value.get_ref<const std::string&>());
            return;
        case Json::value_t::array:
            writer.begin_array();
            for (const Json& element : value) write_json(writer, element);
            writer.end_array();
            return;
        case Json::value_t::object:
            writer.begin_object();
            for (const auto& [name, member] : value.get_ref<const JsonMap&>()) {
                writer.key(name);
                write_json(writer, member);
            }
            writer.end_object();
            return;
    }
}

std::string compact_text(const Json& value) {
    qel_json::Writer writer;
    write_json(writer, value);
    // Texts held in a protocol value were read as UTF-8 or built from UTF-8, so the writer has no
    // reason to fail; should it, the value is shown as null rather than lost in an exception.
    return std::move(writer).finish().value_or("null");
}

}  // namespace qel_script_protocol
