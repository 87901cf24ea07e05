#pragma once
// One request line: the token and the step, as an object {"token": ..., "step": ...} (members in
// any order, others skipped) or as the array [token, step].

#include "qel_script_protocol/step.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace qel_script {

struct Request {
    std::string token;
    qel_script_protocol::Step step;
};

// Decodes one trimmed line. The error is the decoding message with " at line L column C".
std::expected<Request, std::string> parse_request(std::string_view line);

}  // namespace qel_script
