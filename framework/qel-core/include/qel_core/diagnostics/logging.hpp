#pragma once
// The process's logger (one line per record on standard error, the level name coloured), the
// runner that keeps a failing main-thread task from bringing the app down, and the record of the
// running toolkit's name.

#include "qel/log.hpp"
#include "qel_reactive/poster.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace qel_core {

// Chooses the maximum level from `QEL_LOG` (off, error, warn, info, debug, trace; any case), else
// info unless a level was chosen earlier, and installs `StderrLogger` unless a logger is installed.
void init_logging();

// Parses a `QEL_LOG` value; none for a value that names no level.
std::optional<qel::log::Level> parse_level(std::string_view text);

class StderrLogger final : public qel::log::Logger {
public:
    bool enabled(qel::log::Level level, std::string_view target) const override;
    void log(const qel::log::Record& record) override;
    void flush() override {}

    // "LEVEL target: message", the level name padded to five characters.
    static std::string format_line(const qel::log::Record& record);
    // The line as written: the first five bytes wrapped in the level's colour when `colour`.
    static std::string render_line(const qel::log::Record& record, bool colour);
};

// Whether standard error gets colour, by the common terminal conventions (NO_COLOR,
// CLICOLOR_FORCE, CLICOLOR, TERM, CI) and whether it is a terminal.
bool stderr_wants_colour();

// The toolkit name ("gtk") and platform name ("linux-gtk"), set once by the launcher.
void set_toolkit_name(std::string name);
std::optional<std::string> toolkit_name();
void set_platform_name(std::string name);
std::optional<std::string> platform_name();

namespace tree {
// Runs a main-thread task; a failure inside it is logged and the reactive turn is reset, and the
// caller goes on with its next task.
void run_task_contained(qel_reactive::Task task);
}  // namespace tree

}  // namespace qel_core
