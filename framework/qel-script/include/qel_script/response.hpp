#pragma once
// `Response`: the reply to one automation step, written as one compact JSON line. Its members are
// written in this fixed order, some only when set; `retry_fast` is never written.

#include "qel_script_protocol/json.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel_script {

using qel_script_protocol::Json;

enum class EvidenceClass : std::uint8_t { Interaction = 0, Assertion = 1, Observed = 2, Negative = 3 };

// Which declared element family a successful step touched, and how.
struct IdEvidence {
    std::string family;
    EvidenceClass evidence_class = EvidenceClass::Interaction;
    friend bool operator==(const IdEvidence&, const IdEvidence&) = default;
};

struct MemorySample {
    std::optional<std::uint64_t> bytes;  // absent when the reading failed
    std::string metric = "resident_set";
    friend bool operator==(const MemorySample&, const MemorySample&) = default;
};

struct Response {
    std::vector<IdEvidence> id_evidence;
    bool ok = false;
    std::optional<std::string> error;
    bool retryable = false;
    std::optional<std::string> png_base64;
    bool screenshot_unsupported = false;
    std::optional<std::uint32_t> capture_revision;
    std::optional<bool> fast_animations;
    std::optional<Json> data;
    std::optional<MemorySample> memory_sample;
    bool main_thread_stalled = false;
    // With `retryable`: the hand-off retries after 16 ms instead of 100 ms.
    bool retry_fast = false;

    static Response success() {
        Response reply;
        reply.ok = true;
        return reply;
    }
    static Response failure(std::string message, bool retryable) {
        Response reply;
        reply.error = std::move(message);
        reply.retryable = retryable;
        return reply;
    }

    // Appends the reply's compact JSON object (no line feed) to `out`.
    void write_json(std::string& out) const;

    friend bool operator==(const Response&, const Response&) = default;
};

std::string_view evidence_class_name(EvidenceClass evidence_class);

}  // namespace qel_script
