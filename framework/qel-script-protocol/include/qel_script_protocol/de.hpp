#pragma once
// Decoding automation input: the JSON text reader shared by the request line and the step inside
// it, and the texts of decoding errors. The texts are part of the protocol (a driver shows them to
// people and tests compare them), so they are fixed here rather than left to the JSON layer:
// syntax errors name what was expected, type errors what was found ("integer `5`", "map"), and an
// error read from text ends with " at line L column C", counted in bytes.

#include "qel_json/reader.hpp"
#include "qel_script_protocol/json.hpp"
#include "qel_script_protocol/step.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel_script_protocol::de {

// A decoding error while reading text: the message and how many bytes of the text had been
// consumed when it was raised (the column of the position suffix).
struct TextFailure {
    std::string message;
    std::size_t consumed = 0;
};

// The strict JSON reader of automation input, over qel_json::Reader: at most 127 arrays and
// objects open at once (values that are skipped included), repeated member names allowed (the
// decoder decides what they mean), and every failure thrown as a `TextFailure` in the protocol's
// words.
class TextReader {
public:
    static constexpr std::uint32_t kMaxOpen = 127;

    explicit TextReader(std::string_view text);

    std::string_view text() const { return text_; }
    qel_json::Kind peek();
    // Where the next value starts, after white space.
    std::size_t value_start();
    std::size_t offset() const { return reader_.offset(); }

    std::string read_string();
    // Any value. Objects keep the last value of a repeated name; integers beyond 64 bits are read
    // as floating-point numbers.
    Json read_value();

    void begin_object();
    // The next member's name (its colon consumed), or none at the closing brace.
    std::optional<std::string> next_member();
    void begin_array();
    bool next_element();
    // After a failure inside a container: skips white space and consumes the closing bracket if it
    // is next, so the failure's position follows the container as far as it is well formed.
    std::size_t close_after_failure(char closing);
    // Only white space may follow the value.
    void finish();

    // Refuses the next value: "invalid type: <found>, expected <expected>", placed past a scalar
    // (which is read first, so its own syntax errors win) or before an array or object.
    [[noreturn]] void refuse_next(std::string_view expected);
    [[noreturn]] static void fail(std::string message, std::size_t consumed);

    // " at line L column C" for a position `consumed` bytes into the text.
    std::string position_suffix(std::size_t consumed) const;

private:
    enum class Context : std::uint8_t { Value, ArrayNext, ObjectNext };
    template <class F>
    decltype(auto) guarded(Context context, F&& read);
    [[noreturn]] void translate(const qel_json::Error& error, Context context) const;

    std::string_view text_;
    qel_json::Reader reader_;
};

// "boolean `true`", "integer `5`", "floating point `3.0`", "string \"x\"", "null", "sequence",
// "map".
std::string found_part(const Json& value);
// Between double quotes, with backslash escapes for quote, backslash, tab, carriage return, line
// feed and NUL, and \u{hex} for the other control characters.
std::string quoted_text(std::string_view text);
// The shortest decimal that reads back as `value`: plain from 1e-5 up to 1e16 (with ".0" when
// whole), exponent notation outside (1e16, 1.5e300, 9e-6).
std::string float_text(double value);

// Reads the step the reader is positioned at (the "step" member of a request).
Step read_step(TextReader& reader);

}  // namespace qel_script_protocol::de
