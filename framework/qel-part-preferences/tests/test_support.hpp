#pragma once
// Test helpers: environment variables restored at scope exit, a private temporary directory,
// whole-file reads, the warnings logged, waits for a condition, children that run a sequence and a
// writer held inside a write.

#include <fcntl.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "qel/log.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_part_preferences/save_steps.hpp"
#include "qel/testing/capture_logger.hpp"
#include "qel/testing/scoped_env.hpp"
#include "qel/testing/temp_dir.hpp"

namespace qel_part_preferences::test {

using ScopedEnv = qel::testing::ScopedEnv;

using TempDir = qel::testing::TempDir;

inline std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::vector<std::string> file_names(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A change and the writer's write of it: true when the store took the change and the file holds it.
inline bool set_now(std::string_view key, std::string_view value) {
    return qel_part_preferences::set(key, value) && qel_part_preferences::flush();
}
inline bool remove_now(std::string_view key) {
    return qel_part_preferences::remove(key) && qel_part_preferences::flush();
}

// Waits until `done` holds, looking again every millisecond, for `limit` at most on the monotonic
// clock; answers whether it came.
inline bool wait_for(const std::function<bool()>& done,
                     std::chrono::steady_clock::duration limit = std::chrono::seconds(20)) {
    const std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Flushes until the file holds every change, for 10 s at most on the monotonic clock: a flush does
// not wait while another process holds the store's lock, and the writer writes once it is free.
inline bool flush_past_other_writers() {
    return wait_for([] { return qel_part_preferences::flush(); }, std::chrono::seconds(10));
}

// Puts `from` in the place of `at` in one step (exchanged with what is there, which is then
// removed), so that the path never names nothing meanwhile: a writer trying again just then would
// take that for a store that is missing, and make a new one.
inline void put_in_place(const std::filesystem::path& from, const std::filesystem::path& at) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, at.c_str(), RENAME_EXCHANGE) == 0) {
        std::filesystem::remove_all(from);
        return;
    }
    std::filesystem::remove_all(at);
    std::filesystem::rename(from, at);
}

// Writes `bytes` to a sibling of `path` and renames it over `path`, as another process's writer
// does: never a file half written in its place.
inline void replace_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::path sibling = path;
    sibling += ".by-another";
    write_bytes(sibling, bytes);
    std::filesystem::rename(sibling, path);
}

// A fixture's store in a folder of its own: the store's folder in the environment, and one store a
// case (`use_store`), so that nothing this process knows of one carries over to the next.
struct StoreFiles {
    void use_folder() { env_.set("QEL_PREFS_DIR", dir_.path().string()); }
    void use_store(const std::string& name) {
        env_.set("QEL_APP_ID", name);
        store_ = dir_.path() / (name + ".store");
        away_ = dir_.path() / (name + ".away");
    }
    file::Store on_disk() const { return file::parse(read_bytes(store_)); }
    // The store's path with `suffix` after it: a copy beside it.
    std::filesystem::path aside(const std::string& suffix) const {
        std::filesystem::path path = store_;
        path += suffix;
        return path;
    }

    qel::testing::ScopedEnv env_;
    qel::testing::TempDir dir_;
    std::filesystem::path store_;
    std::filesystem::path away_;
};

// How a child ended: its exit code, or the signal that ended it.
struct Ending {
    bool signalled = false;
    int code = 0;
};

// Runs `body` in a child process and waits for it to end.
inline Ending run_child(const std::function<int()>& body) {
    // The parent's writer is idle, so the child inherits no lock in the middle of a turn.
    qel_part_preferences::flush();
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return {true, WTERMSIG(status)};
    return {false, WEXITSTATUS(status)};
}

// Holds the writer at a step of its write (by default inside its write of the temporary file) until
// released, so that changes can be made while a write is in flight.
struct HeldWriter {
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    std::atomic<int> renames{0};
    file::SaveStep at = file::SaveStep::HalfWritten;

    void install() {
        file::set_save_step_hook([this](file::SaveStep step) {
            if (step == file::SaveStep::Renamed) ++renames;
            if (step != at || release.load()) return;
            inside = true;
            while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    }
    void wait_inside() const {
        while (!inside.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// The warnings logged since the last call.
inline std::vector<std::string> take_warnings() {
    static qel::testing::CaptureLogger* const logger = qel::testing::CaptureLogger::install();
    std::vector<std::string> lines;
    for (const auto& record : logger->take()) {
        if (record.level <= qel::log::Level::Warn) lines.push_back(record.message);
    }
    return lines;
}

// How many of `lines` contain `fragment`.
inline std::size_t count_containing(const std::vector<std::string>& lines, std::string_view fragment) {
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.find(fragment) != std::string::npos; }));
}

}  // namespace qel_part_preferences::test
