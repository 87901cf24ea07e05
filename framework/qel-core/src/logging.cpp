#include "qel_core/diagnostics/logging.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "qel/panic.hpp"
#include "qel_reactive/runtime.hpp"

namespace qel_core {

using qel::log::Level;

namespace {

std::string_view env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

bool env_set(const char* name) { return std::getenv(name) != nullptr; }

std::string_view colour_start(Level level) {
    switch (level) {
        case Level::Error:
            return "\x1b[31m";
        case Level::Warn:
            return "\x1b[33m";
        case Level::Info:
            return "\x1b[32m";
        case Level::Debug:
            return "\x1b[34m";
        case Level::Trace:
            return "\x1b[36m";
        case Level::Off:
            break;
    }
    return "";
}

constexpr std::string_view kReset = "\x1b[0m";

// Process-wide texts written once; readers take the lock too, which is cheap at their rate.
struct NamedOnce {
    std::mutex mutex;
    std::optional<std::string> value;

    void set(std::string text) {
        std::lock_guard lock(mutex);
        if (!value) value = std::move(text);
    }
    std::optional<std::string> get() {
        std::lock_guard lock(mutex);
        return value;
    }
};

NamedOnce& toolkit() {
    static NamedOnce* cell = new NamedOnce();
    return *cell;
}

NamedOnce& platform() {
    static NamedOnce* cell = new NamedOnce();
    return *cell;
}

}  // namespace

std::optional<Level> parse_level(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static constexpr std::array<std::pair<std::string_view, Level>, 6> names{{
        {"off", Level::Off},
        {"error", Level::Error},
        {"warn", Level::Warn},
        {"info", Level::Info},
        {"debug", Level::Debug},
        {"trace", Level::Trace},
    }};
    for (const auto& [name, level] : names) {
        if (lower == name) return level;
    }
    return std::nullopt;
}

void init_logging() {
    if (std::optional<Level> level = parse_level(env("QEL_LOG")); level && env_set("QEL_LOG")) {
        qel::log::set_max_level(*level);
    } else if (!qel::log::max_level_chosen()) {
        qel::log::set_max_level(Level::Info);
    }
    static StderrLogger* logger = new StderrLogger();
    qel::log::set_logger(logger);
}

bool StderrLogger::enabled(Level level, std::string_view) const { return qel::log::would_log(level); }

std::string StderrLogger::format_line(const qel::log::Record& record) {
    return fmt::format("{:<5} {}: {}", qel::log::level_name(record.level), record.target, record.message);
}

std::string StderrLogger::render_line(const qel::log::Record& record, bool colour) {
    std::string line = format_line(record);
    if (!colour) return line + '\n';
    // The coloured part is the padded level name; a line too short for it, or whose fifth byte
    // does not end a character, is coloured whole.
    std::size_t split = 5;
    if (line.size() < split || (line.size() > split && (static_cast<unsigned char>(line[split]) & 0xC0) == 0x80)) {
        split = line.size();
    }
    std::string out;
    out.reserve(line.size() + 16);
    out += colour_start(record.level);
    out.append(line, 0, split);
    out += kReset;
    out.append(line, split);
    out += '\n';
    return out;
}

void StderrLogger::log(const qel::log::Record& record) {
    if (!enabled(record.level, record.target)) return;
    static const bool colour = stderr_wants_colour();
    std::string text = render_line(record, colour);
    // One write under the stream lock keeps lines of different threads whole.
    flockfile(stderr);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
    funlockfile(stderr);
}

bool stderr_wants_colour() {
    if (!env("NO_COLOR").empty()) return false;
    if (std::string_view force = env("CLICOLOR_FORCE"); !force.empty() && force != "0") return true;
    if (env("CLICOLOR") == "0") return false;
    if (isatty(STDERR_FILENO) == 0) return false;
    std::string_view term = env("TERM");
    bool term_colours = !term.empty() && term != "dumb";
    return term_colours || env_set("CI");
}

void set_toolkit_name(std::string name) { toolkit().set(std::move(name)); }
std::optional<std::string> toolkit_name() { return toolkit().get(); }
void set_platform_name(std::string name) { platform().set(std::move(name)); }
std::optional<std::string> platform_name() { return platform().get(); }

void tree::run_task_contained(qel_reactive::Task task) {
    std::optional<std::string> failure = qel::catch_all([&] {
        qel_reactive::Task owned = std::move(task);
        owned();
    });
    if (!failure) return;
    QEL_LOG_WARN("qel_core",
                 "a posted main-thread task panicked and was contained — the app continues, but "
                 "reactive/UI state may be inconsistent until the next interaction. Cause: {}",
                 *failure);
    qel_reactive::end_turn();
}

}  // namespace qel_core
