#include "qel/log.hpp"

namespace qel::log {

namespace detail {
std::atomic<std::uint8_t> g_max_level{static_cast<std::uint8_t>(Level::Off)};
}  // namespace detail

namespace {
std::atomic<Logger*> g_logger{nullptr};
std::atomic<bool> g_level_chosen{false};
}  // namespace

std::string_view level_name(Level level) {
    switch (level) {
        case Level::Off:
            return "OFF";
        case Level::Error:
            return "ERROR";
        case Level::Warn:
            return "WARN";
        case Level::Info:
            return "INFO";
        case Level::Debug:
            return "DEBUG";
        case Level::Trace:
            return "TRACE";
    }
    return "OFF";
}

bool set_logger(Logger* new_logger) {
    Logger* expected = nullptr;
    return g_logger.compare_exchange_strong(expected, new_logger, std::memory_order_acq_rel);
}

Logger* logger() { return g_logger.load(std::memory_order_acquire); }

void set_max_level(Level level) {
    detail::g_max_level.store(static_cast<std::uint8_t>(level), std::memory_order_relaxed);
    g_level_chosen.store(true, std::memory_order_relaxed);
}

Level max_level() { return static_cast<Level>(detail::g_max_level.load(std::memory_order_relaxed)); }

bool max_level_chosen() { return g_level_chosen.load(std::memory_order_relaxed); }

void detail::write(Level level, std::string_view target, std::string message) {
    Logger* sink = logger();
    if (sink == nullptr || !sink->enabled(level, target)) return;
    sink->log(Record{level, target, message});
}

}  // namespace qel::log

namespace qel {

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(c));
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
    return out;
}

}  // namespace qel
