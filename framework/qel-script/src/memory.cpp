#include "qel_script/memory.hpp"

#include <fmt/format.h>

#include "qel/log.hpp"
#include "qel_core/environment/lifecycle.hpp"

namespace qel_script::memory {

Reading read_resident() {
    qel_core::lifecycle::Reading reading = qel_core::lifecycle::resident_memory();
    return {reading.ok, reading.bytes};
}

std::string value_text(std::uint64_t bytes) {
    return fmt::format("{:.2f} MB ({} bytes)", static_cast<double>(bytes) / 1'000'000.0, bytes);
}

Response memory_usage(std::optional<std::uint64_t> fail_if_above) {
    return memory_usage_from(read_resident(), fail_if_above);
}

Response memory_usage_from(Reading reading, std::optional<std::uint64_t> fail_if_above) {
    std::string message =
        "Memory usage: " + (reading.measured ? value_text(reading.bytes) : std::string("unavailable")) +
        " [resident_set]";
    if (fail_if_above) message += "; limit " + value_text(*fail_if_above);

    Response reply;
    if (!reading.measured) {
        reply.error = message + "; cannot measure current app memory";
    } else if (fail_if_above && reading.bytes > *fail_if_above) {
        reply.error = message + "; exceeds limit";
    }
    reply.ok = !reply.error;
    Json data = Json::object();
    data["bytes"] = reading.measured ? Json(reading.bytes) : Json(nullptr);
    data["limit_bytes"] = fail_if_above ? Json(*fail_if_above) : Json(nullptr);
    data["message"] = message;
    data["metric"] = "resident_set";
    reply.data = std::move(data);
    QEL_LOG_INFO("qel_script::memory", "{}", message);
    return reply;
}

Response sample_reply(Reading reading) {
    Response reply = Response::success();
    MemorySample sample;
    if (reading.measured) sample.bytes = reading.bytes;
    reply.memory_sample = sample;
    return reply;
}

}  // namespace qel_script::memory
