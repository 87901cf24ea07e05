#include "qel_script/request.hpp"

#include <optional>

#include "qel_script_protocol/de.hpp"

namespace qel_script {

namespace {

using qel_script_protocol::de::TextReader;

std::string read_token(TextReader& reader) {
    if (reader.peek() != qel_json::Kind::String) reader.refuse_next("a string");
    return reader.read_string();
}

Request read_object(TextReader& reader) {
    reader.begin_object();
    std::optional<std::string> token;
    std::optional<qel_script_protocol::Step> step;
    while (std::optional<std::string> name = reader.next_member()) {
        if (*name == "token" || *name == "step") {
            bool repeated = *name == "token" ? token.has_value() : step.has_value();
            // Refused before the value is read: the position is that of the colon.
            if (repeated) TextReader::fail("duplicate field `" + *name + "`", reader.offset() - 1);
            if (*name == "token") {
                token = read_token(reader);
            } else {
                step = qel_script_protocol::de::read_step(reader);
            }
        } else {
            // Skipped, but read as strictly as any value and within the same nesting limit.
            reader.read_value();
        }
    }
    if (!token) TextReader::fail("missing field `token`", reader.offset());
    if (!step) TextReader::fail("missing field `step`", reader.offset());
    return Request{std::move(*token), std::move(*step)};
}

Request read_array(TextReader& reader) {
    reader.begin_array();
    constexpr std::string_view kShort = ", expected struct Request with 2 elements";
    if (!reader.next_element()) TextReader::fail("invalid length 0" + std::string(kShort), reader.offset());
    std::string token = read_token(reader);
    if (!reader.next_element()) TextReader::fail("invalid length 1" + std::string(kShort), reader.offset());
    qel_script_protocol::Step step = qel_script_protocol::de::read_step(reader);
    // A third element is no part of a request.
    if (reader.next_element()) TextReader::fail("trailing characters", reader.value_start() + 1);
    return Request{std::move(token), std::move(step)};
}

}  // namespace

std::expected<Request, std::string> parse_request(std::string_view line) {
    TextReader reader(line);
    try {
        Request request;
        switch (reader.peek()) {
            case qel_json::Kind::Object:
                request = read_object(reader);
                break;
            case qel_json::Kind::Array:
                request = read_array(reader);
                break;
            default:
                reader.refuse_next("struct Request");
        }
        reader.finish();
        return request;
    } catch (qel_script_protocol::de::TextFailure& failure) {
        return std::unexpected(failure.message + reader.position_suffix(failure.consumed));
    }
}

}  // namespace qel_script
