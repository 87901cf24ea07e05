// The store's operations under the process-wide lock and, for writes, the lock file that every
// process writing the store shares; and the changes the file did not take, kept until it does.

#include <expected>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include <fmt/core.h>

#include "file_io.hpp"
#include "qel/log.hpp"
#include "qel/utf8.hpp"
#include "qel_part_preferences/file.hpp"

namespace qel_part_preferences::file {

namespace {

constexpr const char* kLogTarget = "qel_part_preferences::file";

using io::Condition;
using io::Loaded;

// Guards the file and the memory below. A failure while it is held unwinds through the guard, so
// later operations proceed normally.
std::mutex& store_lock() {
    static std::mutex lock;
    return lock;
}

// A change the file did not take: the new value, or none for a removal.
using Changes = std::map<std::string, std::optional<std::string>, std::less<>>;

struct Memory {
    // Per store path (it follows the environment), the changes waiting for a write that succeeds.
    std::map<std::filesystem::path, Changes> pending;
    // Per store path, the read problem last logged, so that a store that keeps failing to read is
    // reported once rather than at every read.
    std::map<std::filesystem::path, std::string> read_reports;
};

Memory& memory() {
    static Memory state;
    return state;
}

void lay_over(Store& store, const Changes& changes) {
    for (const auto& [key, value] : changes) {
        if (value) {
            store.insert_or_assign(key, *value);
        } else if (auto found = store.find(key); found != store.end()) {
            store.erase(found);
        }
    }
}

void report_read(const Loaded& loaded) {
    if (!loaded.path) return;
    std::string problem;
    if (loaded.condition == Condition::Unreadable) {
        problem = fmt::format(
            "qel-part-preferences: {} cannot be read ({}); it is not written over, and changes are kept in memory "
            "until it can be",
            loaded.path->string(), loaded.cause);
    } else if (loaded.condition == Condition::Damaged) {
        problem = fmt::format(
            "qel-part-preferences: {} line(s) of {} are not valid UTF-8 and are left out; the next change keeps "
            "the whole file aside first",
            loaded.left_out, loaded.path->string());
    }
    std::map<std::filesystem::path, std::string>& reports = memory().read_reports;
    if (problem.empty()) {
        reports.erase(*loaded.path);
        return;
    }
    auto [entry, inserted] = reports.try_emplace(*loaded.path);
    if (!inserted && entry->second == problem) return;
    entry->second = problem;
    QEL_LOG_WARN(kLogTarget, "{}", problem);
}

// What this process holds for the store: the file's readable entries with the changes it did not
// take laid over them.
Store current(std::optional<std::filesystem::path> path) {
    Loaded loaded = io::read_store(std::move(path));
    report_read(loaded);
    if (!loaded.path) return {};
    if (auto found = memory().pending.find(*loaded.path); found != memory().pending.end()) {
        lay_over(loaded.store, found->second);
    }
    return std::move(loaded.store);
}

// Why a write did not happen. `keep` is false for a change that could never be written, which is
// refused rather than kept.
struct Unwritten {
    std::string cause;
    bool keep = true;
};

void create_parent(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
}

// Rewrites the file with `change` applied to its readable entries, holding the writer lock from
// before the read until after the rename. A file that cannot be read is never replaced, and one with
// lines that are not UTF-8 is kept aside whole before the rewrite leaves them out.
template <class Change>
std::expected<void, Unwritten> rewrite(const std::filesystem::path& path, Change change) {
    create_parent(path);
    std::expected<qel::Fd, io::Failure> lock = io::lock_for_writing(path);
    if (!lock) return std::unexpected(Unwritten{std::move(lock.error())});
    Loaded loaded = io::read_store(path);
    if (loaded.condition == Condition::Unreadable) {
        return std::unexpected(Unwritten{fmt::format("it cannot be read ({}) and is not written over", loaded.cause)});
    }
    change(loaded.store);
    std::string bytes = serialize(loaded.store);
    if (bytes.size() > kMaxStoreBytes) {
        return std::unexpected(Unwritten{fmt::format("the store would grow past {} bytes", kMaxStoreBytes), false});
    }
    if (loaded.condition == Condition::Damaged) {
        std::expected<std::filesystem::path, io::Failure> copy = io::keep_aside(path, loaded.bytes);
        if (!copy) {
            return std::unexpected(
                Unwritten{fmt::format("its lines that are not UTF-8 could not be kept aside: {}", copy.error())});
        }
        QEL_LOG_WARN(kLogTarget,
                     "qel-part-preferences: {} line(s) of {} are not valid UTF-8 and are left out of the store; the "
                     "whole file was kept as {}",
                     loaded.left_out, path.string(), copy->string());
    }
    std::expected<void, io::Failure> replaced = io::replace_file(path, bytes);
    if (!replaced) return std::unexpected(Unwritten{std::move(replaced.error())});
    // The file reads again: a later problem with it is news.
    memory().read_reports.erase(path);
    return {};
}

void warn_no_path() {
    QEL_LOG_WARN(kLogTarget, "qel-part-preferences: there is no folder for the store; nothing is written");
}

// Writes `key`'s change together with every change the file has not taken yet. When the file does
// not take them they all stay in memory, so reads answer them and the next change writes them again.
bool commit(const std::filesystem::path& path, std::string_view key, std::optional<std::string_view> value) {
    Changes changes;
    if (auto found = memory().pending.find(path); found != memory().pending.end()) changes = found->second;
    changes.insert_or_assign(std::string(key), value ? std::optional<std::string>(*value) : std::nullopt);
    std::expected<void, Unwritten> written = rewrite(path, [&](Store& store) { lay_over(store, changes); });
    if (written) {
        memory().pending.erase(path);
        return true;
    }
    if (!written.error().keep) {
        QEL_LOG_WARN(kLogTarget, "qel-part-preferences: {} is left as it was: {}; the change is refused", path.string(),
                     written.error().cause);
        return false;
    }
    std::size_t count = changes.size();
    memory().pending.insert_or_assign(path, std::move(changes));
    QEL_LOG_WARN(kLogTarget,
                 "qel-part-preferences: {} was not written: {}; {} unsaved change(s) stay in memory and are written "
                 "with the next change",
                 path.string(), written.error().cause, count);
    return false;
}

// The file format holds any UTF-8 text; other bytes would make their line unreadable. An entry
// whose line alone passes the cap is refused before the store is read. Neither is kept.
bool storable(std::string_view key, std::string_view value) {
    if (key.size() + value.size() + 2 > kMaxStoreBytes) {
        QEL_LOG_WARN(kLogTarget,
                     "qel-part-preferences: an entry of {} bytes cannot be stored (the store holds at "
                     "most {} bytes); the store is left as it was",
                     key.size() + value.size(), kMaxStoreBytes);
        return false;
    }
    if (!qel::is_valid_utf8(key) || !qel::is_valid_utf8(value)) {
        QEL_LOG_WARN(kLogTarget,
                     "qel-part-preferences: a key or value that is not valid UTF-8 cannot be stored; "
                     "the store is left as it was");
        return false;
    }
    return true;
}

}  // namespace

Store load() {
    std::lock_guard guard(store_lock());
    return current(store_path());
}

bool save(const Store& store) {
    for (const auto& [key, value] : store) {
        if (!storable(key, value)) return false;
    }
    std::lock_guard guard(store_lock());
    std::optional<std::filesystem::path> path = store_path();
    if (!path) {
        warn_no_path();
        return false;
    }
    std::expected<void, Unwritten> written = rewrite(*path, [&](Store& entries) { entries = store; });
    if (!written) {
        QEL_LOG_WARN(kLogTarget, "qel-part-preferences: {} was not written: {}", path->string(), written.error().cause);
        return false;
    }
    // The caller's entries replace everything, the changes that were waiting included.
    memory().pending.erase(*path);
    return true;
}

std::optional<std::string> get(std::string_view key) {
    std::lock_guard guard(store_lock());
    Store store = current(store_path());
    auto found = store.find(key);
    if (found == store.end()) return std::nullopt;
    return std::move(found->second);
}

bool set(std::string_view key, std::string_view value) {
    if (!storable(key, value)) return false;
    std::lock_guard guard(store_lock());
    std::optional<std::filesystem::path> path = store_path();
    if (!path) {
        warn_no_path();
        return false;
    }
    return commit(*path, key, value);
}

bool remove(std::string_view key) {
    std::lock_guard guard(store_lock());
    std::optional<std::filesystem::path> path = store_path();
    // An absent key leaves everything untouched, the lock file included.
    if (!path || !current(path).contains(key)) return false;
    return commit(*path, key, std::nullopt);
}

bool contains(std::string_view key) {
    std::lock_guard guard(store_lock());
    return current(store_path()).contains(key);
}

bool is_unsaved(std::string_view key) {
    std::lock_guard guard(store_lock());
    std::optional<std::filesystem::path> path = store_path();
    if (!path) return false;
    auto found = memory().pending.find(*path);
    return found != memory().pending.end() && found->second.contains(key);
}

std::optional<std::string> FileStore::get(std::string_view key) { return file::get(key); }
bool FileStore::set(std::string_view key, std::string_view value) { return file::set(key, value); }
bool FileStore::remove(std::string_view key) { return file::remove(key); }

}  // namespace qel_part_preferences::file

namespace qel_part_preferences {

std::optional<std::string> get(std::string_view key) { return file::get(key); }
bool set(std::string_view key, std::string_view value) { return file::set(key, value); }
bool remove(std::string_view key) { return file::remove(key); }
bool contains(std::string_view key) { return file::contains(key); }
bool is_unsaved(std::string_view key) { return file::is_unsaved(key); }

}  // namespace qel_part_preferences
