#include "file_io.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <system_error>
#include <vector>

#include <fmt/core.h>

#include "qel/utf8.hpp"
#include "qel_part_preferences/save_steps.hpp"

namespace qel_part_preferences::file {

namespace {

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

std::array<std::atomic<int>, 6> g_faults{};
std::atomic<int> g_read_fault{0};

// The errno set for `which` through `set_save_fault`, or 0.
int fault(SaveStep which) { return g_faults[static_cast<std::size_t>(which)].load(std::memory_order_relaxed); }

// "<doing> <name>: <strerror of errno>", read before anything else can change errno.
io::Failure failed(std::string_view doing, const std::filesystem::path& name, int error = errno) {
    return fmt::format("{} {}: {}", doing, name.filename().string(), std::strerror(error));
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

// Creates a temporary sibling that did not exist before (so a planted file or symbolic link cannot
// redirect the write), with the permission bits a plain create would give.
std::expected<std::filesystem::path, io::Failure> create_temporary(const std::filesystem::path& path, qel::Fd& out) {
    std::filesystem::path candidate;
    for (int attempt = 0; attempt < 64; ++attempt) {
        candidate = path;
        candidate += ".tmp." + random_suffix();
        if (int error = fault(SaveStep::TemporaryCreated)) {
            errno = error;
            break;
        }
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            out = qel::Fd(fd);
            return candidate;
        }
        if (errno != EEXIST) break;
    }
    return std::unexpected(failed("creating", candidate));
}

void sync_directory(const std::filesystem::path& dir) {
    qel::Fd fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
}

// What `write_all_reporting` answers for a descriptor that took no bytes has no errno of its own.
int as_errno(int reported) { return reported < 0 ? EIO : reported; }

// Writes `bytes` to a new temporary sibling of `path` and brings it to the disk; with a hook call
// after each step when `steps` is set. The temporary file is removed again on failure.
std::expected<std::filesystem::path, io::Failure> write_temporary(const std::filesystem::path& path,
                                                                  std::string_view bytes, bool steps) {
    qel::Fd fd;
    std::expected<std::filesystem::path, io::Failure> temporary = create_temporary(path, fd);
    if (!temporary) return temporary;
    if (steps) step(SaveStep::TemporaryCreated);
    auto fail = [&](std::string_view doing, int error) {
        io::Failure failure = failed(doing, *temporary, error);
        fd.close();
        ::unlink(temporary->c_str());
        return std::unexpected(std::move(failure));
    };
    auto write = [&](SaveStep which, std::string_view part) {
        if (int error = fault(which)) return error;
        return qel::write_all_reporting(fd.get(), part);
    };
    std::size_t half = bytes.size() / 2;
    if (int error = write(SaveStep::HalfWritten, bytes.substr(0, half))) return fail("writing", as_errno(error));
    if (steps) step(SaveStep::HalfWritten);
    if (int error = write(SaveStep::Written, bytes.substr(half))) return fail("writing", as_errno(error));
    if (steps) step(SaveStep::Written);
    if (int error = fault(SaveStep::Synced)) return fail("syncing", error);
    if (::fsync(fd.get()) != 0) return fail("syncing", errno);
    if (steps) step(SaveStep::Synced);
    if (!fd.close()) return fail("closing", errno);
    return temporary;
}

// Gives `from` the name `to` only while nothing has that name: 0, or the errno.
int rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without that kind of rename: creating a hard link never replaces either.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());  // if it stays, the next writer removes it; the copy is kept
    return 0;
}

std::atomic<int> g_waiting_for_lock{0};
// Set when a writer gave up waiting for a lock another process held, until one is taken again: the
// report as the program ends runs as the writer gives up, and must still name the lock.
std::atomic<bool> g_gave_up_on_lock{false};
// The steady clock's count at which a writer stops waiting for the lock; 0 while it waits as long
// as it takes.
std::atomic<std::chrono::steady_clock::rep> g_give_up_at{0};

// The descriptors of the lock file that this process's writers hold open. A child forked from the
// process shares each one's open file, and with it the lock: were it to keep them, the lock would
// stay taken for as long as the child lives, the parent's next write would wait for it, and the
// child's own writer would wait for a lock it holds itself. The child closes them at once, leaving
// the lock to the parent (Linux has no close-on-fork flag). The list is read and changed under its
// lock, which a fork takes first, so no descriptor is opened, closed or reused halfway through one.
std::mutex& lock_descriptors_lock() {
    static auto* lock = new std::mutex;
    return *lock;
}

std::vector<int>& lock_descriptors() {
    static auto* descriptors = new std::vector<int>;
    return *descriptors;
}

std::once_flag g_fork_handlers;

void before_fork() {
    lock_descriptors_lock().lock();
    g_hook_lock.lock();
}

void after_fork_in_parent() {
    g_hook_lock.unlock();
    lock_descriptors_lock().unlock();
}

void after_fork_in_child() {
    g_hook_lock.unlock();
    for (int fd : lock_descriptors()) ::close(fd);
    lock_descriptors().clear();
    lock_descriptors_lock().unlock();
}

// Takes the lock on `fd`, trying again until it is free: without an end for a `patient` writer
// until the time to give up has come (the program is ending), and not at all for another. A lock
// another process holds is tried again rather than waited for in flock(), which no limit can be
// given and no ending can interrupt. False with errno set.
bool wait_for_lock(int fd, bool patient) {
    using Clock = std::chrono::steady_clock;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        const Clock::rep give_up = g_give_up_at.load();
        if (give_up == 0 ? !patient : Clock::now().time_since_epoch().count() >= give_up) {
            errno = EWOULDBLOCK;
            return false;
        }
        // Often enough, once the program ends, to take a lock freed within its few seconds.
        std::this_thread::sleep_for(give_up == 0 ? std::chrono::milliseconds(50) : std::chrono::milliseconds(5));
    }
}

}  // namespace

void set_save_step_hook(std::function<void(SaveStep)> hook) {
    std::lock_guard guard(g_hook_lock);
    g_hook = std::move(hook);
}

void set_save_fault(SaveStep step, int error) {
    g_faults[static_cast<std::size_t>(step)].store(error, std::memory_order_relaxed);
}

void set_read_fault(int error) { g_read_fault.store(error, std::memory_order_relaxed); }

namespace io {

bool read_fault_set() { return g_read_fault.load(std::memory_order_relaxed) != 0; }

Loaded read_store(std::optional<std::filesystem::path> path) {
    Loaded loaded;
    loaded.path = std::move(path);
    if (!loaded.path) return loaded;
    auto unreadable = [&](std::string cause) {
        loaded.condition = Condition::Unreadable;
        loaded.cause = std::move(cause);
        return std::move(loaded);
    };
    // Non-blocking, so that a FIFO at the path cannot stall the open; then only a regular file of a
    // size this program could have written is read (a device such as /dev/zero never ends).
    qel::Fd fd(::open(loaded.path->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (int error = g_read_fault.load(std::memory_order_relaxed); error != 0 && fd.get() >= 0) {
        fd.close();
        errno = error;
    }
    if (fd.get() < 0) {
        if (errno != ENOENT) return unreadable(std::strerror(errno));
        loaded.condition = Condition::Missing;
        return loaded;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return unreadable(std::strerror(errno));
    if (S_ISDIR(info.st_mode)) return unreadable("it is a directory");
    if (!S_ISREG(info.st_mode)) return unreadable("it is not a regular file");
    if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > kMaxStoreBytes) {
        return unreadable(fmt::format("it is larger than {} bytes", kMaxStoreBytes));
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return unreadable(std::strerror(errno));
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > kMaxStoreBytes) return unreadable(fmt::format("it grew past {} bytes", kMaxStoreBytes));
    }
    // The whole file is checked at once; only a file that fails is checked line by line.
    if (qel::is_valid_utf8(bytes)) {
        loaded.condition = Condition::Read;
        loaded.store = parse(bytes);
        return loaded;
    }
    loaded.store = parse(bytes, loaded.left_out);
    loaded.condition = Condition::Damaged;
    loaded.bytes = std::move(bytes);
    return loaded;
}

// Every writer of the store, in this process or another, holds an exclusive lock on "<store>.lock"
// from before it reads the store until after its rename, so no change is made on an outdated copy.
// The lock file stays in place: removing it while another writer waits on it would let a third
// writer lock a new file beside the one still held.
std::expected<WriterLock, Failure> lock_for_writing(const std::filesystem::path& path, bool patient,
                                                    const std::function<void()>& held_elsewhere) {
    std::filesystem::path lock_path = path;
    lock_path += ".lock";
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    std::call_once(g_fork_handlers, [] { pthread_atfork(before_fork, after_fork_in_parent, after_fork_in_child); });
    int opened = -1;
    int error = 0;
    {
        // Opened and listed in one step, so that no child is forked between the two.
        std::lock_guard guard(lock_descriptors_lock());
        opened = ::open(lock_path.c_str(), O_RDWR | O_CREAT | kFlags, 0666);
        if (opened < 0) {
            // A lock file that this user cannot write (another user's, a read-only mount) is still
            // lockable. When there is none either, the reason is the first open's, not "missing".
            error = errno;
            if (error == EACCES || error == EROFS) opened = ::open(lock_path.c_str(), O_RDONLY | kFlags);
        }
        if (opened >= 0) lock_descriptors().push_back(opened);
    }
    if (opened < 0) return std::unexpected(failed("creating", lock_path, error));
    WriterLock held(opened);
    const int fd = opened;
    // Told apart from waiting: another process holding the lock is worth naming as the program ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) return std::unexpected(failed("locking", lock_path));
        struct Waiting {
            Waiting() { g_waiting_for_lock.fetch_add(1); }
            ~Waiting() { g_waiting_for_lock.fetch_sub(1); }
        } waiting;
        if (held_elsewhere) held_elsewhere();
        if (!wait_for_lock(fd, patient)) {
            int error = errno;
            if (error == EWOULDBLOCK) {
                g_gave_up_on_lock.store(true);
                return std::unexpected(fmt::format("another process holds {}", lock_path.filename().string()));
            }
            return std::unexpected(failed("locking", lock_path, error));
        }
    }
    g_gave_up_on_lock.store(false);
    remove_stale_temporaries(path);
    return held;
}

WriterLock::~WriterLock() {
    if (fd_ < 0) return;
    std::lock_guard guard(lock_descriptors_lock());
    std::erase(lock_descriptors(), fd_);
    ::close(fd_);
}

void give_up_locking_at(std::chrono::steady_clock::time_point when) {
    g_give_up_at.store(when.time_since_epoch().count());
}

bool waiting_for_lock() { return g_waiting_for_lock.load() > 0 || g_gave_up_on_lock.load(); }

// The new contents reach the disk before they replace the old file, so a crash or power loss at
// any point leaves either the complete old store or the complete new one.
std::expected<FileId, NotReplaced> replace_file(const std::filesystem::path& path, std::string_view bytes,
                                                bool only_if_absent) {
    std::expected<std::filesystem::path, Failure> temporary = write_temporary(path, bytes, true);
    if (!temporary) return std::unexpected(NotReplaced{std::move(temporary.error())});
    struct stat info {};
    if (::stat(temporary->c_str(), &info) != 0) {
        Failure failure = failed("reading back", *temporary);
        ::unlink(temporary->c_str());
        return std::unexpected(NotReplaced{std::move(failure)});
    }
    int injected = fault(SaveStep::Renamed);
    int error = injected;
    if (error == 0) {
        if (only_if_absent) {
            error = rename_without_replacing(*temporary, path);
        } else if (::rename(temporary->c_str(), path.c_str()) != 0) {
            error = errno;
        }
    }
    if (error != 0) {
        const bool appeared = only_if_absent && injected == 0 && error == EEXIST;
        Failure failure = failed("renaming over it", *temporary, error);
        ::unlink(temporary->c_str());
        return std::unexpected(NotReplaced{std::move(failure), appeared});
    }
    step(SaveStep::Renamed);
    sync_directory(path.parent_path());
    step(SaveStep::DirectorySynced);
    return FileId{info.st_dev, info.st_ino};
}

std::expected<std::filesystem::path, Failure> keep_aside(const std::filesystem::path& path, std::string_view bytes,
                                                         std::string_view suffix) {
    // Written whole under a temporary name first, so that a copy under the final name is never
    // a partial one.
    std::expected<std::filesystem::path, Failure> temporary = write_temporary(path, bytes, false);
    if (!temporary) return temporary;
    std::filesystem::path target;
    int error = EEXIST;
    for (int n = 0; n < 1000 && error == EEXIST; ++n) {
        target = path;
        target += n == 0 ? std::string(suffix) : std::string(suffix) + "." + std::to_string(n);
        error = rename_without_replacing(*temporary, target);
    }
    if (error != 0) {
        ::unlink(temporary->c_str());
        if (error == EEXIST)
            return std::unexpected(fmt::format("every name up to {} is taken", target.filename().string()));
        return std::unexpected(failed("naming the copy", target, error));
    }
    sync_directory(path.parent_path());
    return target;
}

namespace {

// Opens `name` and lists the descriptor among those a forked child closes at once, so that no child
// holds on to this run's lock on a copy. -1 with errno set when it cannot be opened.
int open_listed(const std::filesystem::path& name) {
    std::lock_guard guard(lock_descriptors_lock());
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd >= 0) lock_descriptors().push_back(fd);
    return fd;
}

void close_listed(int fd) {
    if (fd < 0) return;
    std::lock_guard guard(lock_descriptors_lock());
    std::erase(lock_descriptors(), fd);
    ::close(fd);
}

// Whether `fd` and `name` are the same file.
bool same_file(int fd, const std::filesystem::path& name) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(name.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// A temporary sibling of `path` holding `bytes`, opened and locked as a copy of this run's: the
// lock is taken before the copy has its name, so that no other run ever finds it unlocked.
std::expected<std::pair<std::filesystem::path, int>, Failure> locked_temporary(const std::filesystem::path& path,
                                                                               std::string_view bytes) {
    std::call_once(g_fork_handlers, [] { pthread_atfork(before_fork, after_fork_in_parent, after_fork_in_child); });
    std::expected<std::filesystem::path, Failure> temporary = write_temporary(path, bytes, false);
    if (!temporary) return std::unexpected(std::move(temporary.error()));
    int fd = open_listed(*temporary);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        Failure failure = failed("locking", *temporary);
        close_listed(fd);
        ::unlink(temporary->c_str());
        return std::unexpected(std::move(failure));
    }
    return std::pair(std::move(*temporary), fd);
}

constexpr int kCopyNames = 1000;

// Whether `found` is a name the store gives its copies: "<name>", or "<name>.N" with N from 1 to
// 999 written without leading zeros.
bool is_copy_name(std::string_view found, std::string_view name) {
    if (found == name) return true;
    if (!found.starts_with(name) || found.size() < name.size() + 2 || found[name.size()] != '.') return false;
    std::string_view number = found.substr(name.size() + 1);
    return number.size() <= 3 && number.front() != '0' &&
           number.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

OwnedCopy::~OwnedCopy() { close_listed(fd_); }

bool OwnedCopy::still_named() const { return fd_ >= 0 && same_file(fd_, name_); }

std::expected<std::unique_ptr<OwnedCopy>, Failure> keep_owned(const std::filesystem::path& path, std::string_view bytes,
                                                              std::string_view suffix) {
    auto temporary = locked_temporary(path, bytes);
    if (!temporary) return std::unexpected(std::move(temporary.error()));
    auto& [name, fd] = *temporary;
    std::filesystem::path target;
    int error = EEXIST;
    for (int n = 0; n < kCopyNames && error == EEXIST; ++n) {
        target = path;
        target += n == 0 ? std::string(suffix) : std::string(suffix) + "." + std::to_string(n);
        error = rename_without_replacing(name, target);
    }
    if (error != 0) {
        close_listed(fd);
        ::unlink(name.c_str());
        if (error == EEXIST)
            return std::unexpected(fmt::format("every name up to {} is taken", target.filename().string()));
        return std::unexpected(failed("naming the copy", target, error));
    }
    sync_directory(path.parent_path());
    return std::make_unique<OwnedCopy>(std::move(target), fd);
}

std::expected<void, Failure> replace_owned(const std::filesystem::path& path, OwnedCopy& copy, std::string_view bytes) {
    if (!copy.still_named())
        return std::unexpected(fmt::format("{} is no longer this run's copy", copy.name_.filename().string()));
    auto temporary = locked_temporary(path, bytes);
    if (!temporary) return std::unexpected(std::move(temporary.error()));
    auto& [name, fd] = *temporary;
    if (::rename(name.c_str(), copy.name_.c_str()) != 0) {
        Failure failure = failed("renaming over", copy.name_);
        close_listed(fd);
        ::unlink(name.c_str());
        return std::unexpected(std::move(failure));
    }
    close_listed(std::exchange(copy.fd_, fd));
    sync_directory(path.parent_path());
    return {};
}

void remove_oldest_copies(const std::filesystem::path& path, std::string_view suffix, std::size_t keep) {
    const std::string name = path.filename().string() + std::string(suffix);
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> copies;
    std::error_code error;
    std::filesystem::path dir = path.parent_path().empty() ? "." : path.parent_path();
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        if (!is_copy_name(it->path().filename().string(), name)) continue;
        std::error_code ignored;
        if (it->symlink_status(ignored).type() != std::filesystem::file_type::regular) continue;
        copies.emplace_back(std::filesystem::last_write_time(it->path(), ignored), it->path());
    }
    std::ranges::sort(copies);
    std::size_t left = copies.size();
    for (const auto& [modified, copy] : copies) {
        if (left <= keep) break;
        // A run that lives holds its copy locked: that one stays, whatever its age.
        qel::Fd fd(::open(copy.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        if (fd.get() < 0 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || !same_file(fd.get(), copy)) continue;
        if (::unlink(copy.c_str()) == 0) --left;
    }
}

}  // namespace io
}  // namespace qel_part_preferences::file
