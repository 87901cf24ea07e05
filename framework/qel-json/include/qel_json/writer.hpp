#pragma once
// The program's one JSON writer: compact text (no whitespace between tokens), members in the order
// they are written, integers in plain decimal, doubles in the shortest form that reads back to the
// same double and always with a fraction or exponent (2.0, not 2), so that a double stays a double
// when read again. JSON has no form for infinities and NaN: they are written as null.
//
// The writer fails only on a string that is not valid UTF-8, which the reader would refuse; the
// first failure is kept and `finish` reports it.

#include "qel_json/reader.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel_json {

class Writer {
public:
    Writer();

    void null();
    void boolean(bool value);
    void integer(std::int64_t value);
    void unsigned_integer(std::uint64_t value);
    void number(double value);
    void number(float value);
    void string(std::string_view value);

    void begin_array();
    void end_array();
    void begin_object();
    // The name of the next member; its value follows.
    void key(std::string_view name);
    void end_object();

    // Ends the writer's use for failures found by codecs.
    void fail(std::string message);

    // The text, or the first failure.
    std::expected<std::string, Error> finish() &&;

private:
    void separate();
    void quote(std::string_view value);

    std::string out_;
    // Per open container: whether the next element is its first.
    std::vector<bool> first_;
    bool after_key_ = false;
    std::optional<Error> failure_;
};

}  // namespace qel_json
