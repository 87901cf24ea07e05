// Reading and rewriting the store file under the process-wide lock.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <random>
#include <system_error>

#include "qel/log.hpp"
#include "qel/posix_io.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_part_preferences/save_steps.hpp"
#include "qel_spec/text.hpp"

namespace qel_part_preferences::file {

namespace {

constexpr const char* kLogTarget = "qel_part_preferences::file";

// Guards the file, not a cache. A failure while it is held unwinds through the guard, so later
// operations proceed normally.
std::mutex& store_lock() {
    static std::mutex lock;
    return lock;
}

std::mutex g_hook_lock;
std::function<void(SaveStep)> g_hook;

void step(SaveStep which) {
    std::function<void(SaveStep)> hook;
    {
        std::lock_guard guard(g_hook_lock);
        hook = g_hook;
    }
    if (hook) hook(which);
}

enum class Condition {
    NoPath,
    Missing,
    Read,
    // The file exists but could not be read (permission, a directory, an I/O error).
    Unreadable,
    // The file was read but is not UTF-8.
    Malformed,
};

struct Loaded {
    Condition condition = Condition::NoPath;
    std::optional<std::filesystem::path> path;
    Store store;
};


Loaded read_store() {
    Loaded loaded;
    loaded.path = store_path();
    if (!loaded.path) return loaded;
    qel::Fd fd(::open(loaded.path->c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        loaded.condition = errno == ENOENT ? Condition::Missing : Condition::Unreadable;
        return loaded;
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            loaded.condition = Condition::Unreadable;
            return loaded;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    if (!qel_spec::is_valid_utf8(bytes)) {
        loaded.condition = Condition::Malformed;
        return loaded;
    }
    loaded.condition = Condition::Read;
    loaded.store = parse(bytes);
    return loaded;
}


std::string random_suffix() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::uint64_t value = generator();
    std::string out;
    for (int i = 0; i < 12; ++i, value >>= 4) out.push_back(kDigits[value & 0xF]);
    return out;
}

// Creates a temporary sibling that did not exist before (so a planted file or symbolic link cannot
// redirect the write), with the permission bits a plain create would give.
std::optional<std::filesystem::path> create_temporary(const std::filesystem::path& path, int& fd_out) {
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::filesystem::path candidate = path;
        candidate += ".tmp." + random_suffix();
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            fd_out = fd;
            return candidate;
        }
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

void sync_directory(const std::filesystem::path& dir) {
    qel::Fd fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
}

// The new contents reach the disk before they replace the old file, so a crash or power loss at
// any point leaves either the complete old store or the complete new one.
bool replace_file(const std::filesystem::path& path, std::string_view bytes) {
    int raw = -1;
    std::optional<std::filesystem::path> temporary = create_temporary(path, raw);
    if (!temporary) return false;
    qel::Fd fd(raw);
    step(SaveStep::TemporaryCreated);
    auto fail = [&] {
        fd.close();
        ::unlink(temporary->c_str());
        return false;
    };
    std::size_t half = bytes.size() / 2;
    if (!qel::write_all(fd.get(), bytes.substr(0, half))) return fail();
    step(SaveStep::HalfWritten);
    if (!qel::write_all(fd.get(), bytes.substr(half))) return fail();
    step(SaveStep::Written);
    if (::fsync(fd.get()) != 0) return fail();
    step(SaveStep::Synced);
    if (!fd.close()) {
        ::unlink(temporary->c_str());
        return false;
    }
    if (::rename(temporary->c_str(), path.c_str()) != 0) {
        ::unlink(temporary->c_str());
        return false;
    }
    step(SaveStep::Renamed);
    sync_directory(path.parent_path());
    step(SaveStep::DirectorySynced);
    return true;
}

bool save_locked(const std::optional<std::filesystem::path>& path, const Store& store) {
    if (!path) return false;
    std::error_code ignored;
    std::filesystem::create_directories(path->parent_path(), ignored);
    return replace_file(*path, serialize(store));
}

// Moves a store that is not UTF-8 out of the way under a name of its own, so that the next write
// starts a fresh store without destroying what the old file held.
bool set_aside(const std::filesystem::path& path) {
    std::filesystem::path target = path;
    target += ".corrupt";
    for (int n = 1; n < 1000 && ::access(target.c_str(), F_OK) == 0; ++n) {
        target = path;
        target += ".corrupt." + std::to_string(n);
    }
    if (::rename(path.c_str(), target.c_str()) != 0) {
        QEL_LOG_WARN(kLogTarget, "qel-part-preferences: {} is not valid UTF-8 and could not be moved aside; "
                                 "it is left untouched and nothing is written",
                     path.string());
        return false;
    }
    QEL_LOG_WARN(kLogTarget, "qel-part-preferences: {} is not valid UTF-8; it was kept as {} and a new store begins",
                 path.string(), target.string());
    return true;
}

// Loads for a change. None when the file exists but could not be read: a rewrite from an empty map
// would destroy its entries.
std::optional<Loaded> load_for_change() {
    Loaded loaded = read_store();
    switch (loaded.condition) {
        case Condition::Unreadable:
            return std::nullopt;
        case Condition::Malformed:
            if (!set_aside(*loaded.path)) return std::nullopt;
            loaded.condition = Condition::Missing;
            return loaded;
        default:
            return loaded;
    }
}

}  // namespace

void set_save_step_hook(std::function<void(SaveStep)> hook) {
    std::lock_guard guard(g_hook_lock);
    g_hook = std::move(hook);
}

Store load() { return read_store().store; }

bool save(const Store& store) { return save_locked(store_path(), store); }

std::optional<std::string> get(std::string_view key) {
    std::lock_guard guard(store_lock());
    Store store = load();
    auto found = store.find(key);
    if (found == store.end()) return std::nullopt;
    return std::move(found->second);
}

bool set(std::string_view key, std::string_view value) {
    std::lock_guard guard(store_lock());
    std::optional<Loaded> loaded = load_for_change();
    if (!loaded || !loaded->path) return false;
    loaded->store.insert_or_assign(std::string(key), std::string(value));
    return save_locked(loaded->path, loaded->store);
}

bool remove(std::string_view key) {
    std::lock_guard guard(store_lock());
    Loaded loaded = read_store();
    auto found = loaded.store.find(key);
    if (found == loaded.store.end()) return false;
    loaded.store.erase(found);
    return save_locked(loaded.path, loaded.store);
}

bool contains(std::string_view key) {
    std::lock_guard guard(store_lock());
    return load().contains(key);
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

}  // namespace qel_part_preferences
