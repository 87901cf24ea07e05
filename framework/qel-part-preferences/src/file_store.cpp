// The store's operations: answered from what this process holds (the file's entries as last read,
// with the changes the file has not taken yet laid over them), while one writer thread of the
// process brings the changes to the file, holding the lock file that every process writing the store
// shares. A caller never waits on the disk unless it asks to, through `flush`.

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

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

// Guards everything below: held only while memory is read or changed, never across a file write,
// so a caller on the UI thread never waits for the disk behind it. A failure while it is held
// unwinds through the guard, so later operations proceed normally.
std::mutex& store_lock() {
    static auto* lock = new std::mutex;
    return *lock;
}

// A change the file has not taken yet: the new value, or none for a removal. The serial tells a
// change that was written apart from a newer change of the same key made while it was written.
struct Change {
    std::optional<std::string> value;
    std::uint64_t serial = 0;
    // A write that carried it failed: the file still holds what it held before.
    bool refused = false;
    // A value still to be made (`set_later`): the writer makes it as it writes, or a read before.
    // Once made, it is held in `value` and this is null.
    std::shared_ptr<const MadeValue> make;
    // Changes made as one (`rename_key`) share the serial of the first: the file takes all of them
    // or none. A newer change of one of the keys leaves the others as they were.
    std::uint64_t together = 0;
};
using Changes = std::map<std::string, Change, std::less<>>;

// What identifies one version of the file without reading it: a rename gives a new inode, an edit
// in place a new modification time or size.
struct Signature {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::timespec modified{};
    std::timespec changed{};

    static Signature of(const struct stat& info) {
        return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
    }
    // Inode 0 is no file's: a version that could not be told, which matches none.
    bool operator==(const Signature& other) const {
        if (inode == 0 || other.inode == 0) return false;
        auto same = [](const std::timespec& a, const std::timespec& b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return device == other.device && inode == other.inode && size == other.size && same(modified, other.modified) &&
               same(changed, other.changed);
    }
};

// The file's readable entries as last read or written, with the version they came from.
struct Cached {
    Signature signature;
    Store entries;
};

struct Memory {
    // Per store path (it follows the environment), the changes the file has not taken yet.
    std::map<std::filesystem::path, Changes> pending;
    // Per store path, the entries of the file's version this process last read or wrote.
    std::map<std::filesystem::path, Cached> cached;
    // Per store path, the read problem last logged, so that a store that keeps failing to read is
    // reported once rather than at every read.
    std::map<std::filesystem::path, std::string> read_reports;
    // Per store path, why its last write failed, for the report as the program ends.
    std::map<std::filesystem::path, std::string> last_failures;
    std::uint64_t next_serial = 1;

    // The writer's queue: store paths with changes to write, in the order they first came, and
    // whole-store replacements asked for through `save`.
    std::deque<std::filesystem::path> dirty;
    std::deque<std::function<void()>> jobs;
    bool writing = false;
    // Counts the writer's finished turns, so that a flush knows when the turn it waits for is over.
    std::uint64_t turns = 0;
    // Made anew in a forked child: the parent's writer may be counted among their waiters there,
    // and a wake-up meant for the child's own writer would go to it.
    std::condition_variable* work = new std::condition_variable;
    std::condition_variable* idle = new std::condition_variable;
    // The process the writer thread runs in; a forked child starts its own.
    pid_t writer_pid = 0;
    // The exit and fork handlers are in place.
    bool registered = false;
    // A writer that could not start was logged; cleared once one starts.
    bool start_failure_logged = false;
    // Once the program is ending, the time by which it stops waiting for the writer, and the last
    // report of what was left unwritten.
    std::optional<std::chrono::steady_clock::time_point> ending;
    std::string ending_report;
    WriteReport report;
};

// Never destroyed: the writer thread may still be waiting on it while the process exits.
Memory& memory() {
    static auto* state = new Memory;
    return *state;
}

// Makes the text of `key`'s change set with `set_later`: none when it could not be made or stored,
// and the key then keeps what it held before the change.
std::optional<std::string> make_value(std::string_view key, const MadeValue& make);

void lay_over(Store& store, const Changes& changes) {
    for (const auto& [key, change] : changes) {
        if (change.value) {
            store.insert_or_assign(key, *change.value);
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

const Store& no_entries() {
    static const Store* empty = new Store;
    return *empty;
}

// The file's readable entries, read again only when the file is another version than the one last
// read or written: a stat rather than a parse of the whole store for each call. Called with the
// store lock held.
const Store& file_entries(const std::filesystem::path& path) {
    Memory& state = memory();
    struct stat info {};
    bool stated = ::stat(path.c_str(), &info) == 0;
    if (!stated && errno == ENOENT) {
        state.cached.erase(path);
        Loaded missing;
        missing.condition = Condition::Missing;
        missing.path = path;
        report_read(missing);
        return no_entries();
    }
    Signature signature = stated ? Signature::of(info) : Signature{};
    auto found = state.cached.find(path);
    if (stated && found != state.cached.end() && found->second.signature == signature) return found->second.entries;
    Loaded loaded = io::read_store(path);
    report_read(loaded);
    if (!stated || (loaded.condition != Condition::Read && loaded.condition != Condition::Damaged)) {
        state.cached.erase(path);
        if (loaded.condition != Condition::Read && loaded.condition != Condition::Damaged) return no_entries();
        // Read, but with no version to know it by: held until the next call reads it again.
        Cached& unknown = state.cached[path];
        unknown = Cached{Signature{}, std::move(loaded.store)};
        return unknown.entries;
    }
    // Read after the stat: should the file have changed in between, the next call reads it again.
    // A file modified within the clock's last few ticks may be edited again in place within the same
    // tick, at the same size, and keep its signature; such a version is read again until it is older.
    std::timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    constexpr long kTickNanoseconds = 50'000'000;
    auto nanoseconds = [](const std::timespec& t) { return static_cast<long double>(t.tv_sec) * 1e9L + t.tv_nsec; };
    if (nanoseconds(now) - nanoseconds(signature.modified) < kTickNanoseconds ||
        nanoseconds(now) - nanoseconds(signature.changed) < kTickNanoseconds) {
        signature = Signature{};
    }
    Cached& cached = state.cached[path];
    cached = Cached{signature, std::move(loaded.store)};
    return cached.entries;
}

const Changes* pending_of(const std::filesystem::path& path) {
    auto found = memory().pending.find(path);
    return found == memory().pending.end() ? nullptr : &found->second;
}

// Makes the value of a change set with `set_later` that is still to be made, here and now: a read
// answers it at once. True when the change is gone since, because its value could not be made.
// Called with the store lock held.
bool settle(std::map<std::filesystem::path, Changes>::iterator changes, Changes::iterator change) {
    if (!change->second.make) return false;
    std::shared_ptr<const MadeValue> make = std::move(change->second.make);
    change->second.value = make_value(change->first, *make);
    if (change->second.value) return false;
    changes->second.erase(change);
    if (changes->second.empty()) memory().pending.erase(changes);
    return true;
}

// Makes every value of `path` that is still to be made. Called with the store lock held.
void settle_all(const std::filesystem::path& path) {
    auto changes = memory().pending.find(path);
    if (changes == memory().pending.end()) return;
    for (auto change = changes->second.begin(); change != changes->second.end();) {
        auto next = std::next(change);
        bool last = next == changes->second.end();
        if (settle(changes, change) && last) return;
        change = next;
    }
}

// What this process holds for `key`: its change not yet written, else the file's entry.
std::optional<std::string> lookup(const std::filesystem::path& path, std::string_view key) {
    if (auto changes = memory().pending.find(path); changes != memory().pending.end()) {
        if (auto found = changes->second.find(key); found != changes->second.end()) {
            if (!settle(changes, found)) return found->second.value;
        }
    }
    const Store& entries = file_entries(path);
    auto found = entries.find(key);
    if (found == entries.end()) return std::nullopt;
    return found->second;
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

// What a rewrite's changes that would pass the cap left to write.
enum class Trimmed { None, Some, All };

// A change as laid over the file's entries: what its key held before, to put back should the change
// be refused, and how many bytes it adds to the file (fewer than none when it shrinks it).
struct Applied {
    std::string key;
    std::optional<std::string> before;
    std::int64_t growth = 0;
    std::uint64_t serial = 0;
    std::uint64_t together = 0;
};

std::int64_t escaped_size(std::string_view text) {
    std::int64_t size = static_cast<std::int64_t>(text.size());
    for (char c : text) size += c == '\\' || c == '=' || c == '\n' || c == '\r';
    return size;
}

// The bytes of the file's line for the entry.
std::int64_t line_size(std::string_view key, std::string_view value) {
    return escaped_size(key) + escaped_size(value) + 2;
}

// Lays `batch` over the entries, noting for each change what it replaced.
std::vector<Applied> apply_batch(Store& store, const Changes& batch) {
    std::vector<Applied> applied;
    applied.reserve(batch.size());
    for (const auto& [key, change] : batch) {
        Applied& noted = applied.emplace_back(Applied{key, std::nullopt, 0, change.serial, change.together});
        auto found = store.find(key);
        if (found != store.end()) {
            noted.growth -= line_size(key, found->second);
            noted.before = std::move(found->second);
        }
        if (change.value) {
            noted.growth += line_size(key, *change.value);
            if (found != store.end()) {
                found->second = *change.value;
            } else {
                store.emplace(key, *change.value);
            }
        } else if (found != store.end()) {
            store.erase(found);
        }
    }
    return applied;
}

// With `applied` laid over the entries, the file would take `size` bytes, past the cap: only the
// changes that grow it too far are refused, changes made as one together. Every change that shrinks
// it or keeps its size stays, then the others in the order they were made, each while the file
// still holds it; the rest are put back. Gives the keys put back.
std::vector<std::string> refuse_past_cap(Store& store, std::vector<Applied>& applied, std::size_t size) {
    struct Unit {
        std::uint64_t serial = 0;
        std::int64_t growth = 0;
        std::vector<Applied*> changes;
    };
    std::map<std::uint64_t, Unit> by_serial;
    std::int64_t total = static_cast<std::int64_t>(size);
    for (Applied& change : applied) {
        total -= change.growth;
        std::uint64_t serial = change.together != 0 ? change.together : change.serial;
        Unit& unit = by_serial[serial];
        unit.serial = serial;
        unit.growth += change.growth;
        unit.changes.push_back(&change);
    }
    std::vector<Unit*> order;
    order.reserve(by_serial.size());
    for (auto& [serial, unit] : by_serial) order.push_back(&unit);
    std::ranges::stable_sort(order, [](const Unit* a, const Unit* b) {
        return std::pair(a->growth > 0, a->serial) < std::pair(b->growth > 0, b->serial);
    });
    constexpr auto kCap = static_cast<std::int64_t>(kMaxStoreBytes);
    std::vector<std::string> refused;
    for (Unit* unit : order) {
        if (unit->growth <= 0 || total + unit->growth <= kCap) {
            total += unit->growth;
            continue;
        }
        for (Applied* change : unit->changes) {
            refused.push_back(change->key);
            if (change->before) {
                store.insert_or_assign(change->key, std::move(*change->before));
            } else {
                store.erase(change->key);
            }
        }
    }
    std::ranges::sort(refused);
    return refused;
}

// Rewrites the file with `change` applied to its readable entries, holding the writer lock from
// before the read until after the rename, and gives the entries written with the version they are
// in. When the file would grow past the cap, `trim` is given the entries and the size they would
// take, and answers what it put back; with every change put back, nothing is written. A file that
// cannot be read is never replaced, and one with lines that are not UTF-8 is kept aside whole
// before the rewrite leaves them out. Runs on the writer thread, without the store lock.
template <class Apply, class Trim>
std::expected<Cached, Unwritten> rewrite(const std::filesystem::path& path, Apply change, Trim trim) {
    create_parent(path);
    std::expected<io::WriterLock, io::Failure> lock = io::lock_for_writing(path);
    if (!lock) return std::unexpected(Unwritten{std::move(lock.error())});
    Loaded loaded = io::read_store(path);
    if (loaded.condition == Condition::Unreadable) {
        return std::unexpected(Unwritten{fmt::format("it cannot be read ({}) and is not written over", loaded.cause)});
    }
    change(loaded.store);
    std::string bytes = serialize(loaded.store);
    Trimmed trimmed = bytes.size() > kMaxStoreBytes ? trim(loaded.store, bytes.size()) : Trimmed::None;
    auto signature_now = [&] {
        // Still under the lock file, so no other writer has replaced it since.
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? Signature::of(info) : Signature{};
    };
    if (trimmed == Trimmed::All) return Cached{signature_now(), std::move(loaded.store)};
    if (trimmed == Trimmed::Some) bytes = serialize(loaded.store);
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
    return Cached{signature_now(), std::move(loaded.store)};
}

void warn_no_path() {
    QEL_LOG_WARN(kLogTarget, "qel-part-preferences: there is no folder for the store; nothing is written");
}

// A write past the process's file-size limit raises SIGXFSZ at the writing thread, and that signal
// ends the program by default. Blocked here, the write fails with EFBIG instead and is reported like
// a full disk; the signal left pending is taken back, so it never reaches anything later.
void block_file_size_signal() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGXFSZ);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void take_back_file_size_signal() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGXFSZ);
    sigset_t waiting;
    if (sigpending(&waiting) != 0 || sigismember(&waiting, SIGXFSZ) != 1) return;
    const struct timespec now {};
    while (sigtimedwait(&set, nullptr, &now) == SIGXFSZ) {
    }
}

// Writes the changes waiting for `path` together, then keeps in memory only those the file did not
// take: all of them after a failure (so reads answer them and the next change writes them again),
// and the changes made while the file was written.
void write_pending(std::unique_lock<std::mutex>& guard, const std::filesystem::path& path) {
    Memory& state = memory();
    const Changes* found = pending_of(path);
    if (found == nullptr || found->empty()) return;
    Changes snapshot = *found;
    guard.unlock();
    // The values still to be made are made here, off the caller's thread; one that cannot be made
    // is left out, and its key keeps what it held before.
    std::vector<std::pair<std::string, std::uint64_t>> unmade;
    bool made_any = false;
    for (auto change = snapshot.begin(); change != snapshot.end();) {
        if (!change->second.make) {
            ++change;
            continue;
        }
        change->second.value = make_value(change->first, *change->second.make);
        if (change->second.value) {
            made_any = true;
            ++change;
            continue;
        }
        unmade.emplace_back(change->first, change->second.serial);
        change = snapshot.erase(change);
    }
    std::expected<Cached, Unwritten> written = std::unexpected(Unwritten{});
    // The keys whose changes would have grown the store past its cap, refused while the rest of
    // the batch is written.
    std::vector<std::string> past_cap;
    if (!snapshot.empty()) {
        std::vector<Applied> applied;
        written = rewrite(
            path, [&](Store& store) { applied = apply_batch(store, snapshot); },
            [&](Store& store, std::size_t size) {
                past_cap = refuse_past_cap(store, applied, size);
                if (past_cap.empty()) return Trimmed::None;
                return past_cap.size() == applied.size() ? Trimmed::All : Trimmed::Some;
            });
        take_back_file_size_signal();
    }
    guard.lock();
    // What was made is held from now on, so that reads and a write again after a refusal do not
    // make it again; what could not be made is dropped, unless a newer change came meanwhile.
    if (made_any || !unmade.empty()) {
        if (auto changes = state.pending.find(path); changes != state.pending.end()) {
            for (const auto& [key, change] : snapshot) {
                if (!change.make) continue;
                auto now = changes->second.find(key);
                if (now != changes->second.end() && now->second.serial == change.serial && now->second.make) {
                    now->second.value = change.value;
                    now->second.make = nullptr;
                }
            }
            for (const auto& [key, serial] : unmade) {
                auto now = changes->second.find(key);
                if (now != changes->second.end() && now->second.serial == serial) changes->second.erase(now);
            }
            if (changes->second.empty()) state.pending.erase(changes);
        }
    }
    if (snapshot.empty()) return;
    // Told once memory holds the outcome, outside the lock, so that the report may use the store.
    struct Tell {
        std::unique_lock<std::mutex>& guard;
        const Changes& snapshot;
        const std::vector<std::string>& past_cap;
        bool written;
        ~Tell() {
            WriteReport report = memory().report;
            if (!report) return;
            std::vector<std::string> keys;
            keys.reserve(snapshot.size());
            for (const auto& [key, change] : snapshot) {
                if (!std::ranges::binary_search(past_cap, key)) keys.push_back(key);
            }
            guard.unlock();
            if (!keys.empty()) report(std::move(keys), written);
            if (!past_cap.empty()) report(past_cap, false);
            guard.lock();
        }
    } tell{guard, snapshot, past_cap, written.has_value()};
    auto forget_written = [&] {
        auto changes = state.pending.find(path);
        if (changes == state.pending.end()) return;
        for (const auto& [key, change] : snapshot) {
            auto now = changes->second.find(key);
            if (now != changes->second.end() && now->second.serial == change.serial) changes->second.erase(now);
        }
        if (changes->second.empty()) state.pending.erase(changes);
    };
    if (written) {
        forget_written();
        if (written->signature.inode != 0) {
            state.cached.insert_or_assign(path, std::move(*written));
        } else {
            state.cached.erase(path);
        }
        // The file reads again: a later problem with it is news.
        state.read_reports.erase(path);
        state.last_failures.erase(path);
        if (!past_cap.empty()) {
            std::string keys;
            for (const std::string& key : past_cap) keys.append(keys.empty() ? "" : ", ").append(key);
            QEL_LOG_WARN(kLogTarget,
                         "qel-part-preferences: {} would grow past {} bytes with the change(s) of {}: they are "
                         "refused, and those keys keep what they held; the other changes are written",
                         path.string(), kMaxStoreBytes, keys);
        }
        return;
    }
    if (!written.error().keep) {
        forget_written();
        QEL_LOG_WARN(kLogTarget, "qel-part-preferences: {} is left as it was: {}; the change is refused", path.string(),
                     written.error().cause);
        return;
    }
    if (auto changes = state.pending.find(path); changes != state.pending.end()) {
        for (const auto& [key, change] : snapshot) {
            auto now = changes->second.find(key);
            if (now != changes->second.end() && now->second.serial == change.serial) now->second.refused = true;
        }
    }
    state.last_failures.insert_or_assign(path, written.error().cause);
    QEL_LOG_WARN(kLogTarget,
                 "qel-part-preferences: {} was not written: {}; {} unsaved change(s) stay in memory and are written "
                 "with the next change",
                 path.string(), written.error().cause, snapshot.size());
}

// One turn of the writer: the first whole-store job, else the first store with changes to write.
// Called with the store lock held and something queued.
void run_turn(std::unique_lock<std::mutex>& guard) {
    Memory& state = memory();
    state.writing = true;
    if (!state.jobs.empty()) {
        std::function<void()> job = std::move(state.jobs.front());
        state.jobs.pop_front();
        guard.unlock();
        job();
        take_back_file_size_signal();
        guard.lock();
    } else {
        std::filesystem::path path = std::move(state.dirty.front());
        state.dirty.pop_front();
        write_pending(guard, path);
    }
    state.writing = false;
    ++state.turns;
    state.idle->notify_all();
    state.work->notify_one();
}

void run_writer() {
    block_file_size_signal();
    Memory& state = memory();
    std::unique_lock guard(store_lock());
    for (;;) {
        // Never beside a turn that a flush runs itself (while this thread could not start): two
        // writes of one store at once could lay an older change over a newer one.
        state.work->wait(guard, [&] { return (!state.dirty.empty() || !state.jobs.empty()) && !state.writing; });
        run_turn(guard);
    }
}

// Does the writer's work on the calling thread, for a process whose writer thread could not start:
// nothing then waits for a writer that is not there. Called with the store lock held.
void write_here(std::unique_lock<std::mutex>& guard) {
    Memory& state = memory();
    sigset_t file_size;
    sigemptyset(&file_size);
    sigaddset(&file_size, SIGXFSZ);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &file_size, &before);
    for (;;) {
        // Another thread may be doing the same.
        state.idle->wait(guard, [&] { return !state.writing; });
        if (state.dirty.empty() && state.jobs.empty()) break;
        run_turn(guard);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

std::atomic<int> g_writer_start_fault{0};

// Waits until the writer has nothing left to do; true when the store file holds every change. For
// the program's `ending`, what the file refused is queued again first, the wait is bounded and the
// keys still unwritten are logged; once the ending has begun, every wait is bounded by its time.
bool flush_pending(bool ending);

// Whatever is still to be written reaches the file before the process ends through exit(), as far
// as the ending's time allows.
void flush_at_exit() { (void)flush_pending(true); }

// A child process inherits the parent's memory but not its writer thread: it forgets the thread's
// queue and turn.
void forget_parents_writer() {
    Memory& state = memory();
    state.writing = false;
    state.dirty.clear();
    state.jobs.clear();
    // Made anew over the old ones, which no thread of this process waits on.
    ::new (static_cast<void*>(state.work)) std::condition_variable;
    ::new (static_cast<void*>(state.idle)) std::condition_variable;
    state.writer_pid = 0;
}

// A forked child also starts with none of the parent's changes: they are the parent's to write, and
// the child writing one of them later would put an older value over a newer one the parent wrote
// meanwhile. Its reads answer the file. Nor does it inherit the parent's ending.
void start_afresh_in_child() {
    forget_parents_writer();
    Memory& state = memory();
    state.pending.clear();
    state.ending.reset();
    state.ending_report.clear();
    io::give_up_locking_at({});
}

// Starts the writer thread of this process, once (again in a forked child, which has none); false
// when it cannot start, which is logged once until it does. The changes then wait in memory for the
// next change to try again, or for a flush to write them itself. Called with the store lock held.
bool ensure_writer() {
    Memory& state = memory();
    pid_t self = ::getpid();
    if (state.writer_pid == self) return true;
    if (!state.registered) {
        state.registered = true;
        std::atexit(flush_at_exit);
        // Never forked in the middle of a store operation, so a child's copy of the lock is free.
        pthread_atfork([] { store_lock().lock(); }, [] { store_lock().unlock(); },
                       [] {
                           start_afresh_in_child();
                           store_lock().unlock();
                       });
    }
    // A child started without the handler above (not through fork()).
    if (state.writer_pid != 0) forget_parents_writer();
    try {
        if (int error = g_writer_start_fault.load(std::memory_order_relaxed)) {
            throw std::system_error(error, std::generic_category(), "starting a thread");
        }
        std::thread(run_writer).detach();
    } catch (const std::system_error& error) {
        if (!state.start_failure_logged) {
            state.start_failure_logged = true;
            QEL_LOG_WARN(kLogTarget,
                         "qel-part-preferences: the store's writer thread could not start ({}); changes wait in "
                         "memory and the next flush writes them",
                         error.what());
        }
        return false;
    }
    state.writer_pid = self;
    state.start_failure_logged = false;
    return true;
}

// Queues `path` for the writer unless it already waits. Called with the store lock held.
void mark_dirty(const std::filesystem::path& path) {
    ensure_writer();
    Memory& state = memory();
    for (const std::filesystem::path& queued : state.dirty) {
        if (queued == path) return;
    }
    state.dirty.push_back(path);
    state.work->notify_one();
}

// Records `key`'s change for the writer; reads answer it at once. Called with the store lock held.
void commit(const std::filesystem::path& path, std::string_view key, std::optional<std::string_view> value,
            std::uint64_t together = 0) {
    Memory& state = memory();
    Change change{value ? std::optional<std::string>(*value) : std::nullopt, state.next_serial++, false, nullptr,
                  together};
    state.pending[path].insert_or_assign(std::string(key), std::move(change));
    mark_dirty(path);
}

// Queues again every store holding changes its file refused, so that they are tried once more
// rather than only with a next change, which never comes once the program ends. Called with the
// store lock held.
void queue_refused() {
    for (const auto& [path, changes] : memory().pending) {
        if (std::ranges::any_of(changes, [](const auto& entry) { return entry.second.refused; })) mark_dirty(path);
    }
}

// Waits until the writer has nothing queued and no turn running. Called with the store lock held.
void wait_idle(std::unique_lock<std::mutex>& guard) {
    Memory& state = memory();
    state.idle->wait(guard, [&] { return state.dirty.empty() && state.jobs.empty() && !state.writing; });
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

// As the program ends, names every key whose change is not in its file, and why; once for each
// state of them, since the ending may flush more than once. Called with the store lock held.
void report_unwritten() {
    Memory& state = memory();
    std::string report;
    for (const auto& [path, changes] : state.pending) {
        if (changes.empty()) continue;
        std::string keys;
        bool refused = false;
        for (const auto& [key, change] : changes) {
            keys.append(keys.empty() ? "" : ", ").append(key);
            refused = refused || change.refused;
        }
        std::string why = "the writer did not finish in time";
        if (io::waiting_for_lock()) {
            why = "another process holds its lock";
        } else if (auto failure = state.last_failures.find(path); refused && failure != state.last_failures.end()) {
            why = "its last write failed: " + failure->second;
        }
        report.append(report.empty() ? "" : "; ")
            .append(fmt::format("{} change(s) to {} are left unwritten ({}): {}", changes.size(), path.string(), why,
                                keys));
    }
    if (report.empty() || report == state.ending_report) return;
    state.ending_report = report;
    QEL_LOG_WARN(kLogTarget, "qel-part-preferences: the program ends and {}", report);
}

bool flush_pending(bool ending) {
    std::unique_lock guard(store_lock());
    Memory& state = memory();
    if (ending && !state.ending) {
        state.ending = std::chrono::steady_clock::now() + kExitWait;
        io::give_up_locking_at(*state.ending);
    }
    if (ending) queue_refused();
    if (!ensure_writer()) {
        write_here(guard);
    } else if (state.ending) {
        state.idle->wait_until(guard, *state.ending,
                               [&] { return state.dirty.empty() && state.jobs.empty() && !state.writing; });
    } else {
        wait_idle(guard);
    }
    if (ending) report_unwritten();
    std::optional<std::filesystem::path> path = store_path();
    return !path || pending_of(*path) == nullptr;
}

std::optional<std::string> make_value(std::string_view key, const MadeValue& make) {
    std::optional<std::string> text = make();
    if (!text || !storable(key, *text)) return std::nullopt;
    return text;
}

}  // namespace

Store load() {
    std::lock_guard guard(store_lock());
    std::optional<std::filesystem::path> path = store_path();
    if (!path) return {};
    settle_all(*path);
    Store store = file_entries(*path);
    if (const Changes* changes = pending_of(*path)) lay_over(store, *changes);
    return store;
}

bool save(const Store& store) {
    for (const auto& [key, value] : store) {
        if (!storable(key, value)) return false;
    }
    std::unique_lock guard(store_lock());
    std::optional<std::filesystem::path> path = store_path();
    if (!path) {
        warn_no_path();
        return false;
    }
    // Written by the writer thread, after every change queued before it, and waited for.
    const bool writer = ensure_writer();
    Memory& state = memory();
    std::optional<bool> done;
    std::uint64_t serial_before = state.next_serial;
    state.jobs.emplace_back([&, target = *path] {
        std::expected<Cached, Unwritten> written = rewrite(
            target, [&](Store& entries) { entries = store; }, [](Store&, std::size_t) { return Trimmed::None; });
        std::lock_guard relock(store_lock());
        if (!written) {
            QEL_LOG_WARN(kLogTarget, "qel-part-preferences: {} was not written: {}", target.string(),
                         written.error().cause);
            done = false;
            return;
        }
        // The caller's entries replace everything, the changes that were waiting included; only a
        // change made since this call stays to be written after them.
        if (auto changes = state.pending.find(target); changes != state.pending.end()) {
            std::erase_if(changes->second, [&](const auto& entry) { return entry.second.serial < serial_before; });
            if (changes->second.empty()) state.pending.erase(changes);
        }
        if (written->signature.inode != 0)
            state.cached.insert_or_assign(target, std::move(*written));
        else
            state.cached.erase(target);
        state.read_reports.erase(target);
        done = true;
    });
    if (writer) {
        state.work->notify_one();
        state.idle->wait(guard, [&] { return done.has_value() && !state.writing; });
    } else {
        write_here(guard);
    }
    return *done;
}

WriteReport set_write_report(WriteReport report) {
    std::lock_guard guard(store_lock());
    return std::exchange(memory().report, std::move(report));
}

bool flush() { return flush_pending(false); }

bool flush_for_exit() { return flush_pending(true); }

std::optional<std::string> get(std::string_view key) {
    std::lock_guard guard(store_lock());
    std::optional<std::filesystem::path> path = store_path();
    if (!path) return std::nullopt;
    return lookup(*path, key);
}

bool set(std::string_view key, std::string_view value) {
    if (!storable(key, value)) return false;
    std::lock_guard guard(store_lock());
    std::optional<std::filesystem::path> path = store_path();
    if (!path) {
        warn_no_path();
        return false;
    }
    commit(*path, key, value);
    return true;
}

bool set_later(std::string_view key, MadeValue make) {
    if (!qel::is_valid_utf8(key)) return storable(key, {});
    std::lock_guard guard(store_lock());
    std::optional<std::filesystem::path> path = store_path();
    if (!path) {
        warn_no_path();
        return false;
    }
    Memory& state = memory();
    Change change{std::nullopt, state.next_serial++, false, std::make_shared<const MadeValue>(std::move(make)), 0};
    state.pending[*path].insert_or_assign(std::string(key), std::move(change));
    mark_dirty(*path);
    return true;
}

bool remove(std::string_view key) {
    std::lock_guard guard(store_lock());
    std::optional<std::filesystem::path> path = store_path();
    // An absent key leaves everything untouched, the lock file included.
    if (!path || !lookup(*path, key)) return false;
    commit(*path, key, std::nullopt);
    return true;
}

bool rename_key(std::string_view from, std::string_view to) {
    if (!storable(to, {})) return false;
    std::lock_guard guard(store_lock());
    std::optional<std::filesystem::path> path = store_path();
    if (!path) {
        warn_no_path();
        return false;
    }
    std::optional<std::string> value = lookup(*path, from);
    if (!value) return false;
    if (from == to) return true;
    if (!storable(to, *value)) return false;
    const std::uint64_t together = memory().next_serial;
    commit(*path, to, *value, together);
    commit(*path, from, std::nullopt, together);
    return true;
}

bool contains(std::string_view key) {
    std::lock_guard guard(store_lock());
    std::optional<std::filesystem::path> path = store_path();
    return path && lookup(*path, key).has_value();
}

void set_writer_start_fault(int error) { g_writer_start_fault.store(error, std::memory_order_relaxed); }

bool is_unsaved(std::string_view key) {
    std::lock_guard guard(store_lock());
    std::optional<std::filesystem::path> path = store_path();
    if (!path) return false;
    const Changes* changes = pending_of(*path);
    if (changes == nullptr) return false;
    auto found = changes->find(key);
    return found != changes->end() && found->second.refused;
}

std::optional<std::string> FileStore::get(std::string_view key) { return file::get(key); }
bool FileStore::set(std::string_view key, std::string_view value) { return file::set(key, value); }
bool FileStore::remove(std::string_view key) { return file::remove(key); }

}  // namespace qel_part_preferences::file

namespace qel_part_preferences {

std::optional<std::string> get(std::string_view key) { return file::get(key); }
bool set(std::string_view key, std::string_view value) { return file::set(key, value); }
bool set_later(std::string_view key, MadeValue make) { return file::set_later(key, std::move(make)); }
bool remove(std::string_view key) { return file::remove(key); }
bool rename_key(std::string_view from, std::string_view to) { return file::rename_key(from, to); }
bool contains(std::string_view key) { return file::contains(key); }
bool is_unsaved(std::string_view key) { return file::is_unsaved(key); }
bool flush() { return file::flush(); }
bool flush_for_exit() { return file::flush_for_exit(); }

}  // namespace qel_part_preferences
