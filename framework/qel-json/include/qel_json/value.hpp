#pragma once
// A JSON value of any shape, for documents without a fixed record (protocol messages, data whose
// members vary): nlohmann's ordered value, read and written through this package's strict reader
// and compact writer so that it follows the same rules as every record. Objects keep their members
// in text order; integers stay integers (signed when they fit 64 signed bits, else unsigned) and an
// integer beyond 64 bits is refused like any other out-of-range integer.

#include "qel_json/codec.hpp"

#include <nlohmann/json.hpp>

namespace qel_json {

using Value = nlohmann::ordered_json;

template <>
struct Codec<Value> {
    static Value read(Reader& reader);
    static void write(Writer& writer, const Value& value);
};

}  // namespace qel_json
