#pragma once
// JSON values of the automation protocol. Every object holds its members in byte order of their
// names, and that is the order in which they are written. Values are read and written through the
// program's one JSON layer (qel_json), never through nlohmann's own parser or serializer.

#include "qel_json/writer.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace qel_script_protocol {

using Json = nlohmann::json;
// An object's members: names in byte order, each once.
using JsonMap = Json::object_t;

// Writes `value` compactly; non-finite numbers become null.
void write_json(qel_json::Writer& writer, const Json& value);
// The compact text of `value`.
std::string compact_text(const Json& value);

}  // namespace qel_script_protocol
