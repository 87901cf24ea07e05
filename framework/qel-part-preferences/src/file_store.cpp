// Reading and rewriting the store file under the process-wide lock and, for writes, the lock file
// that every process writing the store shares.

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <expected>
#include <mutex>
#include <random>
#include <system_error>
#include <vector>

#include "qel/log.hpp"
#include "qel/posix_io.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_part_preferences/save_steps.hpp"
#include "qel/utf8.hpp"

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

Loaded read_store(std::optional<std::filesystem::path> path) {
    Loaded loaded;
    loaded.path = std::move(path);
    if (!loaded.path) return loaded;
    // Non-blocking, so that a FIFO at the path cannot stall the open; then only a regular file of a
    // size this program could have written is read (a device such as /dev/zero never ends).
    qel::Fd fd(::open(loaded.path->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        loaded.condition = errno == ENOENT ? Condition::Missing : Condition::Unreadable;
        return loaded;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<std::uintmax_t>(info.st_size) > kMaxStoreBytes) {
        loaded.condition = Condition::Unreadable;
        return loaded;
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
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
        if (bytes.size() > kMaxStoreBytes) {  // grew while being read
            loaded.condition = Condition::Unreadable;
            return loaded;
        }
    }
    if (!qel::is_valid_utf8(bytes)) {
        loaded.condition = Condition::Malformed;
        return loaded;
    }
    loaded.condition = Condition::Read;
    loaded.store = parse(bytes);
    return loaded;
}

constexpr std::size_t kSuffixLength = 12;
constexpr std::string_view kSuffixDigits = "0123456789abcdef";

std::string random_suffix() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uint64_t value = generator();
    std::string out;
    for (std::size_t i = 0; i < kSuffixLength; ++i, value >>= 4) out.push_back(kSuffixDigits[value & 0xF]);
    return out;
}

std::string temporary_prefix(const std::filesystem::path& path) { return path.filename().string() + ".tmp."; }

// Whether `name` is one that create_temporary below gives for this store.
bool is_temporary_name(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + kSuffixLength || !name.starts_with(prefix)) return false;
    name.remove_prefix(prefix.size());
    return name.find_first_not_of(kSuffixDigits) == std::string_view::npos;
}

// A writer killed between creating its temporary sibling and renaming it leaves that file behind,
// as large as the store. Only called with the store's writer lock held, so no live writer is
// between those two steps.
void remove_stale_temporaries(const std::filesystem::path& path) {
    const std::string prefix = temporary_prefix(path);
    std::vector<std::filesystem::path> stale;
    std::error_code error;
    std::filesystem::path dir = path.parent_path().empty() ? "." : path.parent_path();
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        if (!is_temporary_name(it->path().filename().string(), prefix)) continue;
        std::error_code ignored;
        if (it->symlink_status(ignored).type() == std::filesystem::file_type::regular) stale.push_back(it->path());
    }
    for (const std::filesystem::path& file : stale) ::unlink(file.c_str());
}

// Every writer of the store, in this process or another, holds an exclusive lock on "<store>.lock"
// from before it reads the store until after its rename, so no change is made on an outdated copy.
// The lock file stays in place: removing it while another writer waits on it would let a third
// writer lock a new file beside the one still held. The error is the errno of the failed step.
std::expected<qel::Fd, int> lock_for_writing(const std::filesystem::path& path) {
    std::filesystem::path lock_path = path;
    lock_path += ".lock";
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    qel::Fd fd(::open(lock_path.c_str(), O_RDWR | O_CREAT | kFlags, 0666));
    // A lock file that this user cannot write (another user's, a read-only mount) is still lockable.
    if (!fd && (errno == EACCES || errno == EROFS)) fd = qel::Fd(::open(lock_path.c_str(), O_RDONLY | kFlags));
    if (!fd) return std::unexpected(errno);
    while (::flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR) return std::unexpected(errno);
    }
    remove_stale_temporaries(path);
    return fd;
}

void warn_not_locked(const std::filesystem::path& path, int error) {
    QEL_LOG_WARN(kLogTarget, "qel-part-preferences: {} could not be locked for writing ({}); nothing is written",
                 path.string(), std::strerror(error));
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

// Writes the store with the writer lock held. A store that would not be read back (larger than the
// cap) is refused.
bool save_locked(const std::filesystem::path& path, const Store& store) {
    std::string bytes = serialize(store);
    if (bytes.size() > kMaxStoreBytes) {
        QEL_LOG_WARN(kLogTarget, "qel-part-preferences: {} would grow past {} bytes; the store is left as it was",
                     path.string(), kMaxStoreBytes);
        return false;
    }
    return replace_file(path, bytes);
}

// The file format holds any UTF-8 text; other bytes would make the whole file unreadable. An entry
// whose line alone passes the cap is refused before the store is read.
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

void create_parent(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
}

// Gives `from` the name `to` only while nothing has that name: 0, or the errno.
int rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without that kind of rename: creating a hard link never replaces either.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());  // if it stays, the next write replaces it; the copy is kept
    return 0;
}

// Moves a store that is not UTF-8 out of the way under a name of its own, so that the next write
// starts a fresh store without destroying what the old file held. An earlier copy is never
// replaced: when every name is taken the store stays where it is.
bool set_aside(const std::filesystem::path& path) {
    std::filesystem::path target;
    int error = EEXIST;
    for (int n = 0; n < 1000 && error == EEXIST; ++n) {
        target = path;
        target += n == 0 ? std::string(".corrupt") : ".corrupt." + std::to_string(n);
        error = rename_without_replacing(path, target);
    }
    if (error != 0) {
        QEL_LOG_WARN(kLogTarget,
                     "qel-part-preferences: {} is not valid UTF-8 and could not be moved aside; "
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
std::optional<Loaded> load_for_change(const std::filesystem::path& path) {
    Loaded loaded = read_store(path);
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

// The store's path with the writer lock held and its directory created; none, with a warning in
// the log, when there is no path or the lock cannot be had.
struct WriteLock {
    std::filesystem::path path;
    qel::Fd fd;
};

std::optional<WriteLock> lock_store() {
    std::optional<std::filesystem::path> path = store_path();
    if (!path) return std::nullopt;
    create_parent(*path);
    std::expected<qel::Fd, int> lock = lock_for_writing(*path);
    if (!lock) {
        warn_not_locked(*path, lock.error());
        return std::nullopt;
    }
    return WriteLock{std::move(*path), std::move(*lock)};
}

}  // namespace

void set_save_step_hook(std::function<void(SaveStep)> hook) {
    std::lock_guard guard(g_hook_lock);
    g_hook = std::move(hook);
}

Store load() { return read_store(store_path()).store; }

bool save(const Store& store) {
    for (const auto& [key, value] : store) {
        if (!storable(key, value)) return false;
    }
    std::lock_guard guard(store_lock());
    std::optional<WriteLock> lock = lock_store();
    if (!lock) return false;
    return save_locked(lock->path, store);
}

std::optional<std::string> get(std::string_view key) {
    std::lock_guard guard(store_lock());
    Store store = load();
    auto found = store.find(key);
    if (found == store.end()) return std::nullopt;
    return std::move(found->second);
}

bool set(std::string_view key, std::string_view value) {
    if (!storable(key, value)) return false;
    std::lock_guard guard(store_lock());
    std::optional<WriteLock> lock = lock_store();
    if (!lock) return false;
    const std::filesystem::path& path = lock->path;
    std::optional<Loaded> loaded = load_for_change(path);
    if (!loaded) return false;
    loaded->store.insert_or_assign(std::string(key), std::string(value));
    return save_locked(path, loaded->store);
}

bool remove(std::string_view key) {
    std::lock_guard guard(store_lock());
    std::optional<std::filesystem::path> path = store_path();
    if (!path) return false;
    // An absent key leaves everything untouched, the lock file included. Otherwise the store is
    // read again under the writer lock, which another process may have held meanwhile.
    if (!read_store(path).store.contains(key)) return false;
    std::expected<qel::Fd, int> lock = lock_for_writing(*path);
    if (!lock) {
        warn_not_locked(*path, lock.error());
        return false;
    }
    Loaded loaded = read_store(path);
    auto found = loaded.store.find(key);
    if (found == loaded.store.end()) return false;
    loaded.store.erase(found);
    return save_locked(*path, loaded.store);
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
