#pragma once
// The logging facade: every package writes records with a level and a target (its module path);
// one process-wide logger, installed at start-up, decides where they go. Records above the maximum
// level are dropped before their arguments are formatted.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/core.h>

namespace qel::log {

enum class Level : std::uint8_t { Off = 0, Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

// "ERROR", "WARN", "INFO", "DEBUG", "TRACE"; "OFF" for the filter value 0.
std::string_view level_name(Level level);

struct Record {
    Level level;
    std::string_view target;
    std::string_view message;
};

class Logger {
public:
    virtual ~Logger() = default;
    virtual bool enabled(Level level, std::string_view target) const = 0;
    virtual void log(const Record& record) = 0;
    virtual void flush() = 0;
};

// Installs the process-wide logger. The first installation wins; later ones return false and the
// logger passed is not used. The logger must live for the rest of the process.
bool set_logger(Logger* logger);
Logger* logger();

// The maximum level starts at Off until somebody chooses one.
void set_max_level(Level level);
Level max_level();
bool max_level_chosen();

namespace detail {
extern std::atomic<std::uint8_t> g_max_level;
void write(Level level, std::string_view target, std::string message);
}  // namespace detail

inline bool would_log(Level level) {
    return level != Level::Off &&
           static_cast<std::uint8_t>(level) <= detail::g_max_level.load(std::memory_order_relaxed);
}

template <class... Args>
void write(Level level, std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    if (!would_log(level)) return;
    detail::write(level, target, fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace qel::log

#define QEL_LOG_ERROR(target, ...) ::qel::log::write(::qel::log::Level::Error, target, __VA_ARGS__)
#define QEL_LOG_WARN(target, ...) ::qel::log::write(::qel::log::Level::Warn, target, __VA_ARGS__)
#define QEL_LOG_INFO(target, ...) ::qel::log::write(::qel::log::Level::Info, target, __VA_ARGS__)
#define QEL_LOG_DEBUG(target, ...) ::qel::log::write(::qel::log::Level::Debug, target, __VA_ARGS__)
#define QEL_LOG_TRACE(target, ...) ::qel::log::write(::qel::log::Level::Trace, target, __VA_ARGS__)

namespace qel {

// The text between double quotes with quotes, backslashes and control characters escaped, so that
// ids and routes written into log lines show exactly what they hold.
std::string quoted(std::string_view text);

}  // namespace qel
