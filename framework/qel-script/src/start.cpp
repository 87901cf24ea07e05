#include "qel_script/start.hpp"

#include <cstdlib>
#include <string>
#include <thread>

#include "qel/log.hpp"
#include "qel/utf8.hpp"
#include "qel_script/record.hpp"
#include "qel_script/server.hpp"

namespace qel_script {

std::optional<std::uint16_t> parse_port(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        if (value > 65535) return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

void start() {
    if (const char* path = std::getenv("QEL_RECORD"); path != nullptr && *path != '\0') {
        record::start_recording(std::filesystem::path(path));
    }
    if (const char* flag = std::getenv("QEL_LOG_ACTIONS"); flag != nullptr && std::string_view(flag) == "1") {
        record::set_log_actions(true);
        record::install_observers();
    }
    const char* port_text = std::getenv("QELSCRIPT_PORT");
    const char* token = std::getenv("QELSCRIPT_TOKEN");
    if (port_text == nullptr || token == nullptr) return;
    if (!qel::is_valid_utf8(port_text) || !qel::is_valid_utf8(token)) return;
    std::optional<std::uint16_t> port = parse_port(port_text);
    if (!port) return;
    if (*token == '\0') {
        // Without a token every local process could drive the app.
        QEL_LOG_ERROR("qel_script", "qel-script: QELSCRIPT_TOKEN is empty — the automation server does not start");
        return;
    }
    std::thread([port = *port, token = std::string(token)]() mutable { (void)serve(port, std::move(token)); }).detach();
}

}  // namespace qel_script
