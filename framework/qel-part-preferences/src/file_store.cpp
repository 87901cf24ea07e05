// The store's operations: answered from what this process holds (the file's entries as last read,
// with the changes the file has not taken yet laid over them), while one writer thread of the
// process brings the changes to the file, holding the lock file that every process writing the store
// shares. A change never waits on the disk; a read checks the file's version (a stat) and reads it
// again only when it is another one; only `flush` and `save` wait for the writer. Changes the file
// refused are tried again by the writer on its own, within seconds, until the file takes them.

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cctype>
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

// Guards everything below: held while memory is read or changed and while a read stats the store
// (or reads it again, when another version is there), never across a file write or a value being
// made, so a caller on the UI thread never waits behind the writer's disk. A failure while it is
// held unwinds through the guard, so later operations proceed normally.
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
    // Someone (the writer, or a read) is making it outside the store lock: everyone else waits for
    // that value rather than make it again.
    bool making = false;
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

// A change dropped for good: its serial, the count of drops once it was, and whether a flush has
// answered for it yet.
struct Dropped {
    std::uint64_t serial = 0;
    std::uint64_t drop = 0;
    bool answered = false;
};

// What the caller last saw of a key in the file, and whether a change of it waits for that.
struct Seen {
    std::optional<std::string> value;
    bool held = false;
};

// What this process knows of one store file beyond its entries and the changes it has not taken.
struct FileState {
    // The read problem last logged, so that a store that keeps failing to read is reported once
    // rather than at every read.
    std::string read_report;
    // Why its last write failed, for the log and the report as the program ends.
    std::optional<std::string> last_failure;
    // What the caller last saw of each key in the file: what a read answered from it (the entry,
    // or none; while the file could not be read, the entry as last read), or the change of it this
    // process last wrote there. A key read while the file could not be read, or changed while it
    // cannot be, is `held`: its caller may have made its next value from a default, or from what
    // it saw before another process wrote the key, so the writer, under the lock file, writes
    // such a change only while the file still holds what the caller saw (or the change's own
    // value), and a best score or a setting the file holds is never replaced by one made without
    // it. The mark goes once the file reads again and this process has read the key there or
    // written a change of it, or once the store is gone; a change that gives way to the file
    // leaves it, since its caller has still not seen the file's value. A key the caller never saw
    // is never held: a change of it is made on nothing the file held, and is written.
    std::map<std::string, Seen, std::less<>> seen;
    // This run's copy of the changes that gave way to the file, and what it holds: one copy a run,
    // rewritten with each later change that gives way, the latest of a key winning, and locked for
    // as long as the run lives, so that no other run prunes it or takes its name.
    std::shared_ptr<io::OwnedCopy> copy;
    Store unmerged;
    // The changes dropped (given way to the file, refused for good, a value that could not be
    // made): the file never holds them. Each flush running as one is dropped answers false, and so
    // does the next to start when none was running; an entry goes once no flush is left to answer
    // it.
    std::vector<Dropped> dropped;
    // Met unreadable since it last read; and since when it is missing, if it is (the outage may be
    // ending with its file on the way back, a folder removed and the file renamed back).
    bool met_unreadable = false;
    std::optional<std::chrono::steady_clock::time_point> missing_since;

    bool empty() const {
        return read_report.empty() && !last_failure && seen.empty() && !copy && dropped.empty() && !met_unreadable;
    }
};

struct Memory {
    // Per store path (it follows the environment), the changes the file has not taken yet.
    std::map<std::filesystem::path, Changes> pending;
    // Per store path, the entries of the file's version this process last read or wrote.
    std::map<std::filesystem::path, Cached> cached;
    // Per store path, what this process knows of its file beyond its entries.
    std::map<std::filesystem::path, FileState> files;
    std::uint64_t drops = 0;
    // The count of drops as each flush under way began.
    std::multiset<std::uint64_t> flushes;
    // Keys of changes dropped outside the writer (by a read that made their value), which the
    // writer reports as not written at the end of its next turn.
    std::vector<std::string> dropped_unreported;
    std::uint64_t next_serial = 1;

    // The writer's queue: store paths with changes to write, in the order they first came, and
    // whole-store replacements asked for through `save`.
    std::deque<std::filesystem::path> dirty;
    // A job is told whether it may wait for a lock another process holds (the writer thread may).
    std::deque<std::function<void(bool patient)>> jobs;
    bool writing = false;
    // Values being made by reads, outside the store lock.
    int makers = 0;
    // The changes the writer has in hand for `in_flight_path`, outside the store lock: a file read
    // meanwhile may already hold them, and they are this process's own.
    const Changes* in_flight = nullptr;
    std::filesystem::path in_flight_path;
    // When the writer next tries the changes the file refused, which file (the one that last
    // refused: a store the environment no longer names waits for a change of its own, or the
    // program's end), and how long it waited before that try: the wait doubles with each failure,
    // up to a few seconds, and starts again after a write.
    std::optional<std::chrono::steady_clock::time_point> retry_at;
    std::filesystem::path retry_path;
    std::chrono::milliseconds retry_wait{0};
    // How many writes the files refused so far, or left a change that gave way in memory for want
    // of a copy: the program's end tries once more what a write under way as it began, or one it
    // queued, then failed to write or keep aside.
    std::uint64_t refusals = 0;
    // The writer waits for the store's lock, which another process holds: a flush does not wait
    // for that. And the writer holds the lock, writing: the program's end lets that write finish.
    bool lock_elsewhere = false;
    bool holding_lock = false;
    // That another process holds the lock was logged, since the writer last took it.
    bool lock_wait_logged = false;
    // Made anew in a forked child: the parent's writer may be counted among their waiters there,
    // and a wake-up meant for the child's own writer would go to it.
    std::condition_variable* work = new std::condition_variable;
    std::condition_variable* idle = new std::condition_variable;
    // The process the writer thread runs in; a forked child starts its own.
    pid_t writer_pid = 0;
    // The process whose writer thread has set itself up and waits for work.
    pid_t writer_ready = 0;
    // The exit and fork handlers are in place.
    bool registered = false;
    // A writer that could not start was logged; cleared once one starts.
    bool start_failure_logged = false;
    // Once the program is ending, the time by which it stops waiting for the writer to take the
    // lock, the time by which it stops waiting for a write under way, and the last report of what
    // was left unwritten.
    std::optional<std::chrono::steady_clock::time_point> ending;
    std::chrono::steady_clock::time_point ending_write;
    std::string ending_report;
    WriteReport report;
};

// Never destroyed: the writer thread may still be waiting on it while the process exits.
Memory& memory() {
    static auto* state = new Memory;
    return *state;
}

// What is known of the file at `path`, made on first use, or null where nothing is. Called with the
// store lock held.
FileState& file_state(const std::filesystem::path& path) { return memory().files[path]; }
FileState* known(const std::filesystem::path& path) {
    auto found = memory().files.find(path);
    return found == memory().files.end() ? nullptr : &found->second;
}
// Forgets the file's state once it holds nothing. Called with the store lock held.
void tidy(const std::filesystem::path& path) {
    if (FileState* file = known(path); file != nullptr && file->empty()) memory().files.erase(path);
}

// The text made for a change set with `set_later`. Without one the change is dropped and the key
// keeps what it held before it: `failed` when that is a failure to report (the maker threw, the
// text cannot be stored), not when the maker itself gave none.
struct MadeText {
    std::optional<std::string> text;
    bool failed = false;
};

// Runs `key`'s maker, catching what it throws, on whichever thread makes the value.
MadeText make_value(std::string_view key, const MadeValue& make);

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
    if (problem.empty()) {
        if (FileState* file = known(*loaded.path)) file->read_report.clear();
        tidy(*loaded.path);
        return;
    }
    std::string& reported = file_state(*loaded.path).read_report;
    if (reported == problem) return;
    reported = problem;
    QEL_LOG_WARN(kLogTarget, "{}", problem);
}

const Store& no_entries() {
    static const Store* empty = new Store;
    return *empty;
}

// How long a store met unreadable, then found missing, is given to come back before a write makes
// a new one: longer than a folder is removed and a file renamed back takes, short enough for the
// changes to reach a store really gone (a new one made in its place) within seconds.
constexpr std::chrono::milliseconds kComeBackWait{1000};

// Marks `key` in `path` as held, for a change made while the file cannot be read: it was made on
// what the caller last saw of the key, as one made on a read of the outage was made on what the
// read answered. A key the caller never saw stays unmarked. Called with the store lock held.
void mark_held(const std::filesystem::path& path, std::string_view key) {
    FileState* file = known(path);
    if (file == nullptr) return;
    if (auto found = file->seen.find(key); found != file->seen.end()) found->second.held = true;
}

// Notes what the caller now knows the file to hold for `key`. Called with the store lock held.
void saw(const std::filesystem::path& path, std::string_view key, std::optional<std::string> value, bool held) {
    file_state(path).seen.insert_or_assign(std::string(key), Seen{std::move(value), held});
}

// Whether the file at `path` is there but cannot be read just now (a stat, as a read makes): a
// change made now is held through the outage, whether or not the store has met it yet. Not for a
// file that is missing, nor once the outage is over though the store has not read the file since.
bool unreadable_now(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    if (io::read_fault_set() || !S_ISREG(info.st_mode)) return true;
    if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > kMaxStoreBytes) return true;
    return ::access(path.c_str(), R_OK) != 0;
}

// Notes what `path` was found to be by a read. A write of a store missing just after it could not
// be read waits for a moment (the answer says why), so that the file coming back is read rather
// than made anew and then replaced by the one put back. Called with the store lock held.
std::optional<std::string> condition_seen(const std::filesystem::path& path, Condition condition) {
    if (condition == Condition::Unreadable) {
        FileState& file = file_state(path);
        file.met_unreadable = true;
        file.missing_since.reset();
        return std::nullopt;
    }
    FileState* file = known(path);
    if (file == nullptr) return std::nullopt;
    if (file->met_unreadable && condition == Condition::Missing) {
        const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
        if (!file->missing_since) file->missing_since = now;
        if (now - *file->missing_since < kComeBackWait) {
            return "it went missing as it came back from being unreadable, and is given a moment to come back "
                   "before a new one is made";
        }
    }
    // A store gone holds nothing a change could give way to: it is made anew with the changes.
    if (condition == Condition::Missing) {
        for (auto& [key, seen] : file->seen) seen.held = false;
    }
    file->met_unreadable = false;
    file->missing_since.reset();
    tidy(path);
    return std::nullopt;
}

// A change of `key` made while the file cannot be read is held (see `FileState::seen`), and the
// store has met the file unreadable: should it then go missing, it is given its moment to come
// back before a new one is made, as after a read that met it so. Called with the store lock held.
void hold_if_unreadable(const std::filesystem::path& path, std::string_view key) {
    if (!unreadable_now(path)) return;
    (void)condition_seen(path, Condition::Unreadable);
    mark_held(path, key);
}

// The same from the writer, without the store lock.
std::optional<std::string> note_condition(const std::filesystem::path& path, Condition condition) {
    std::lock_guard relock(store_lock());
    return condition_seen(path, condition);
}

// The file's entries as this process knows them, and whether the file could be read for them.
struct FileView {
    const Store* entries = nullptr;
    bool readable = true;
};

// The file's readable entries, read again only when the file is another version than the one last
// read or written: a stat rather than a parse of the whole store for each call. While the file
// exists but cannot be read, its entries as last read (if ever) are answered, and the view says it
// is unreadable: that is never taken for an empty store. Called with the store lock held.
FileView file_entries(const std::filesystem::path& path) {
    Memory& state = memory();
    struct stat info {};
    bool stated = ::stat(path.c_str(), &info) == 0;
    if (!stated && errno == ENOENT) {
        state.cached.erase(path);
        (void)condition_seen(path, Condition::Missing);
        Loaded missing;
        missing.condition = Condition::Missing;
        missing.path = path;
        report_read(missing);
        return {&no_entries(), true};
    }
    Signature signature = stated ? Signature::of(info) : Signature{};
    auto found = state.cached.find(path);
    if (stated && found != state.cached.end() && found->second.signature == signature && !io::read_fault_set()) {
        return {&found->second.entries, true};
    }
    Loaded loaded = io::read_store(path);
    report_read(loaded);
    (void)condition_seen(path, loaded.condition);
    if (loaded.condition == Condition::Unreadable) {
        if (found == state.cached.end()) return {&no_entries(), false};
        // Read again as soon as it can be.
        found->second.signature = Signature{};
        return {&found->second.entries, false};
    }
    if (loaded.condition != Condition::Read && loaded.condition != Condition::Damaged) {
        state.cached.erase(path);
        return {&no_entries(), true};
    }
    if (!stated) {
        // Read, but with no version to know it by: held until the next call reads it again.
        Cached& unknown = state.cached[path];
        unknown = Cached{Signature{}, std::move(loaded.store)};
        return {&unknown.entries, true};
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
    return {&cached.entries, true};
}

std::optional<std::string> value_in(const Store& entries, std::string_view key) {
    auto found = entries.find(key);
    if (found == entries.end()) return std::nullopt;
    return found->second;
}

const Changes* pending_of(const std::filesystem::path& path) {
    auto found = memory().pending.find(path);
    return found == memory().pending.end() ? nullptr : &found->second;
}

void mark_dirty(const std::filesystem::path& path);

// Notes a change of `path` dropped for good: a flush that waited for it answers false, and it is
// reported as not written (by the writer, unless `reported` says the caller tells it itself).
// Called with the store lock held.
void note_dropped(const std::filesystem::path& path, const std::string& key, std::uint64_t serial, bool reported) {
    Memory& state = memory();
    file_state(path).dropped.push_back(Dropped{serial, ++state.drops});
    if (!reported) state.dropped_unreported.push_back(key);
}

// Hands over the value made for `key`'s change `serial`, unless a newer change replaced it
// meanwhile: held from now on, or, when it could not be made, the change is dropped and the key
// keeps what it held before. Called with the store lock held.
void hand_over(const std::filesystem::path& path, const std::string& key, std::uint64_t serial, MadeText made) {
    Memory& state = memory();
    auto changes = state.pending.find(path);
    if (changes == state.pending.end()) return;
    auto found = changes->second.find(key);
    if (found == changes->second.end() || found->second.serial != serial) return;
    if (made.text) {
        found->second.value = std::move(made.text);
        found->second.make = nullptr;
        found->second.making = false;
        return;
    }
    changes->second.erase(found);
    if (changes->second.empty()) state.pending.erase(changes);
    if (made.failed) note_dropped(path, key, serial, false);
}

// Brings `key`'s change, when it is a value still to be made, to its value: made here, outside the
// store lock, when no one makes it yet, else awaited from whoever makes it (the writer, a read on
// another thread), so that it is made once. Called with the store lock held, which it may let go
// meanwhile.
void settle(std::unique_lock<std::mutex>& guard, const std::filesystem::path& path, std::string_view key) {
    Memory& state = memory();
    for (;;) {
        auto changes = state.pending.find(path);
        if (changes == state.pending.end()) return;
        auto found = changes->second.find(key);
        if (found == changes->second.end() || !found->second.make) return;
        if (found->second.making) {
            state.idle->wait(guard);
            continue;
        }
        found->second.making = true;
        struct Making {
            std::unique_lock<std::mutex>& guard;
            const std::filesystem::path& path;
            std::string key;
            std::uint64_t serial;
            MadeText made;
            // On every way out, so that no one waits for this value for good.
            ~Making() {
                if (!guard.owns_lock()) guard.lock();
                Memory& state = memory();
                --state.makers;
                const bool made_text = made.text.has_value();
                const bool failed = made.failed;
                hand_over(path, key, serial, std::move(made));
                // The writer passes over a value being made; this one is now its to write, or its
                // failure to report.
                if (made_text || failed) mark_dirty(path);
                state.idle->notify_all();
            }
        } making{guard, path, found->first, found->second.serial, {}};
        std::shared_ptr<const MadeValue> make = found->second.make;
        ++state.makers;
        guard.unlock();
        making.made = make_value(making.key, *make);
    }
}

// Brings every value of `path` still to be made to its value. Called with the store lock held,
// which it may let go meanwhile.
void settle_all(std::unique_lock<std::mutex>& guard, const std::filesystem::path& path) {
    for (;;) {
        auto changes = memory().pending.find(path);
        if (changes == memory().pending.end()) return;
        auto unmade =
            std::ranges::find_if(changes->second, [](const auto& entry) { return entry.second.make != nullptr; });
        if (unmade == changes->second.end()) return;
        settle(guard, path, std::string(unmade->first));
    }
}

// What the caller saw of `key` in `path` where the key is held (see `FileState::seen`), or null.
// Called with the store lock held.
const std::optional<std::string>* mark_of(const std::filesystem::path& path, std::string_view key) {
    FileState* file = known(path);
    if (file == nullptr) return nullptr;
    auto mark = file->seen.find(key);
    return mark == file->seen.end() || !mark->second.held ? nullptr : &mark->second.value;
}

void drop_mark(const std::filesystem::path& path, std::string_view key) {
    FileState* file = known(path);
    if (file == nullptr) return;
    if (auto mark = file->seen.find(key); mark != file->seen.end()) mark->second.held = false;
}

// What this process holds for `key`: its change not yet written, else the file's entry, which the
// caller has then seen. A key the file answers while it cannot be read is held with that answer
// (see `FileState::seen`); a read of the file's own entry once it reads again takes the mark back.
// Called with the store lock held, which it may let go while a value is made.
std::optional<std::string> lookup(std::unique_lock<std::mutex>& guard, const std::filesystem::path& path,
                                  std::string_view key) {
    Memory& state = memory();
    settle(guard, path, key);
    // A change waiting is answered as it is: whether it gives way to the file is the writer's to
    // tell, under the lock file, where no write of this process can be taken for another's.
    if (auto changes = state.pending.find(path); changes != state.pending.end()) {
        if (auto found = changes->second.find(key); found != changes->second.end()) return found->second.value;
    }
    FileView file = file_entries(path);
    std::optional<std::string> held = value_in(*file.entries, key);
    saw(path, key, held, !file.readable);
    return held;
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

// Rewrites the file with `change` applied to its readable entries (told whether the file is missing), holding the writer lock from
// before the read until after the rename, and gives the entries written with the version they are
// in. When the file would grow past the cap, `trim` is given the entries and the size they would
// take, and answers what it put back; with every change put back, nothing is written. Then `aside`
// keeps aside what the change left out, still under the lock file, and answers whether the file is
// to be written at all. A file that cannot be read is never replaced, and one with lines that are
// not UTF-8 is kept aside whole before the rewrite leaves them out. While another process holds the
// lock, a `patient` writer tries again until it is free (or the program's end gives up on it), and
// says so to whoever flushes; another gives up at once. Runs on the writer thread (or a flush's,
// without one), without the store lock.
template <class Apply, class Trim, class Aside>
std::expected<Cached, Unwritten> rewrite(const std::filesystem::path& path, bool patient, Apply change, Trim trim,
                                         Aside aside) {
    create_parent(path);
    Memory& state = memory();
    auto held_elsewhere = [&] {
        std::lock_guard relock(store_lock());
        state.lock_elsewhere = true;
        if (!state.lock_wait_logged) {
            state.lock_wait_logged = true;
            QEL_LOG_WARN(kLogTarget,
                         "qel-part-preferences: another process holds {}.lock; the changes wait in memory and are "
                         "written once it lets go",
                         path.filename().string());
        }
        state.idle->notify_all();
    };
    std::expected<io::WriterLock, io::Failure> lock = io::lock_for_writing(path, patient, held_elsewhere);
    // Told under the store lock, where a flush reads them: the lock is no longer waited for, and
    // while it is held a write is under way.
    struct Holding {
        Memory& state;
        bool held;
        Holding(Memory& state, bool held) : state(state), held(held) {
            std::lock_guard relock(store_lock());
            state.lock_elsewhere = false;
            if (held) state.lock_wait_logged = false;
            state.holding_lock = held;
        }
        ~Holding() {
            if (!held) return;
            std::lock_guard relock(store_lock());
            state.holding_lock = false;
        }
    } holding(state, lock.has_value());
    if (!lock) return std::unexpected(Unwritten{std::move(lock.error())});
    // A store found missing is made anew without replacing a file that came to its path meanwhile
    // (the file put back as an outage ends): that one is read again, and the changes laid over it
    // as over any other process's edit. Bounded, should files keep coming and going there.
    constexpr int kReadsAgain = 8;
    for (int attempt = 0;; ++attempt) {
        Loaded loaded = io::read_store(path);
        if (loaded.condition == Condition::Unreadable) {
            note_condition(path, loaded.condition);
            return std::unexpected(
                Unwritten{fmt::format("it cannot be read ({}) and is not written over", loaded.cause)});
        }
        if (std::optional<std::string> wait = note_condition(path, loaded.condition)) {
            return std::unexpected(Unwritten{std::move(*wait)});
        }
        change(loaded.store, loaded.condition == Condition::Missing);
        std::string bytes = serialize(loaded.store);
        Trimmed trimmed = bytes.size() > kMaxStoreBytes ? trim(loaded.store, bytes.size()) : Trimmed::None;
        if (trimmed == Trimmed::Some) bytes = serialize(loaded.store);
        if (trimmed != Trimmed::All && bytes.size() > kMaxStoreBytes) {
            return std::unexpected(Unwritten{fmt::format("the store would grow past {} bytes", kMaxStoreBytes), false});
        }
        std::expected<bool, Unwritten> kept = aside();
        if (!kept) return std::unexpected(std::move(kept.error()));
        // Nothing left to write: the file stays as it is, lines that are not UTF-8 and all. Its
        // version is not known for sure (it may have been replaced since it was read), so the next
        // call reads it again.
        if (!*kept || trimmed == Trimmed::All) return Cached{Signature{}, std::move(loaded.store)};
        if (loaded.condition == Condition::Damaged) {
            std::expected<std::filesystem::path, io::Failure> copy = io::keep_aside(path, loaded.bytes, ".corrupt");
            if (!copy) {
                return std::unexpected(
                    Unwritten{fmt::format("its lines that are not UTF-8 could not be kept aside: {}", copy.error())});
            }
            QEL_LOG_WARN(kLogTarget,
                         "qel-part-preferences: {} line(s) of {} are not valid UTF-8 and are left out of the store; "
                         "the whole file was kept as {}",
                         loaded.left_out, path.string(), copy->string());
        }
        std::expected<io::FileId, io::NotReplaced> replaced =
            io::replace_file(path, bytes, loaded.condition == Condition::Missing);
        if (!replaced && replaced.error().appeared && attempt + 1 < kReadsAgain) continue;
        if (!replaced) return std::unexpected(Unwritten{std::move(replaced.error().cause)});
        // Still under the lock file, so no writer of the store has replaced it since; anything else
        // that did (a file put back over it) is not this write's, which is then not in place.
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 || info.st_dev != replaced->device || info.st_ino != replaced->inode) {
            return std::unexpected(Unwritten{"another file was put in its place as it was written"});
        }
        return Cached{Signature::of(info), std::move(loaded.store)};
    }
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

// Makes the values of `path` still to be made that no one makes yet, one at a time, outside the
// store lock, and hands each over as soon as it is made, before their write: a read waiting for one
// takes it then, and a read of a value the writer has not come to makes it itself, so that no read
// waits for another key's value. Called with the store lock held.
void make_values(std::unique_lock<std::mutex>& guard, const std::filesystem::path& path) {
    Memory& state = memory();
    // Only the changes made before the turn: a stream of new ones never holds up the write.
    const std::uint64_t before = state.next_serial;
    for (;;) {
        auto changes = state.pending.find(path);
        if (changes == state.pending.end()) return;
        auto next = std::ranges::find_if(changes->second, [&](const auto& entry) {
            return entry.second.make && !entry.second.making && entry.second.serial < before;
        });
        if (next == changes->second.end()) return;
        next->second.making = true;
        const std::string key = next->first;
        const std::uint64_t serial = next->second.serial;
        const std::shared_ptr<const MadeValue> make = next->second.make;
        guard.unlock();
        MadeText made = make_value(key, *make);
        guard.lock();
        hand_over(path, key, serial, std::move(made));
        state.idle->notify_all();
    }
}

// The changes of a batch whose caller could not see what the file holds, and which give way to
// it: the file holds another value than a read answered while it could not be read, and not the
// change's own. Changes made as one give way together. Gives their keys.
std::vector<std::string> giving_way(const Store& file, const Changes& snapshot,
                                    const std::map<std::string, std::optional<std::string>, std::less<>>& seen) {
    std::set<std::uint64_t> units;
    for (const auto& [key, change] : snapshot) {
        auto answered = seen.find(key);
        if (answered == seen.end()) continue;
        std::optional<std::string> held = value_in(file, key);
        if (held == answered->second || held == change.value) continue;
        units.insert(change.together != 0 ? change.together : change.serial);
    }
    std::vector<std::string> keys;
    for (const auto& [key, change] : snapshot) {
        if (units.contains(change.together != 0 ? change.together : change.serial)) keys.push_back(key);
    }
    return keys;
}

// The time the writer waits before trying again what a file refused: short, so that the changes of
// an outage reach the file within seconds of its end, and doubling while it lasts.
constexpr std::chrono::milliseconds kFirstRetry{100};
constexpr std::chrono::milliseconds kLongestRetry{2000};

// After a write `path` refused: the writer tries it again later on its own. Called with the store
// lock held.
void retry_later(const std::filesystem::path& path) {
    Memory& state = memory();
    if (state.retry_path != path) state.retry_wait = std::chrono::milliseconds{0};
    state.retry_path = path;
    // A store given a moment to come back is tried again as that moment ends.
    if (const FileState* file = known(path); file != nullptr && file->missing_since) {
        state.retry_at = *file->missing_since + kComeBackWait;
        return;
    }
    state.retry_wait = state.retry_wait.count() == 0 ? kFirstRetry : std::min(state.retry_wait * 2, kLongestRetry);
    state.retry_at = std::chrono::steady_clock::now() + state.retry_wait;
}

bool holds_refused(const Changes& changes) {
    return std::ranges::any_of(changes, [](const auto& entry) { return entry.second.refused; });
}

// After a write `path` took: once it holds no change it refused, it has nothing left to try.
// Called with the store lock held.
void retried(const std::filesystem::path& path) {
    Memory& state = memory();
    if (state.retry_path != path) return;
    if (const Changes* changes = pending_of(path); changes != nullptr && holds_refused(*changes)) return;
    state.retry_at.reset();
    state.retry_path.clear();
    state.retry_wait = std::chrono::milliseconds{0};
}

// A cause of failure with the names of temporary files left out, which differ at every try: whether
// a try failed as the one before did.
std::string fault_of(std::string_view cause) {
    constexpr std::string_view kTemporary = ".tmp.";
    constexpr std::size_t kSuffix = 12;
    std::string out;
    for (std::size_t at = 0; at < cause.size();) {
        std::size_t found = cause.find(kTemporary, at);
        if (found == std::string_view::npos) {
            out.append(cause.substr(at));
            break;
        }
        std::size_t end = found + kTemporary.size();
        out.append(cause.substr(at, end - at));
        std::size_t suffix = 0;
        while (suffix < kSuffix && end + suffix < cause.size() &&
               std::isxdigit(static_cast<unsigned char>(cause[end + suffix])))
            ++suffix;
        at = end + (suffix == kSuffix ? suffix : 0);
    }
    return out;
}

std::string joined(const std::vector<std::string>& keys) {
    std::string out;
    for (const std::string& key : keys) out.append(out.empty() ? "" : ", ").append(key);
    return out;
}

// What one write of a store's changes carries: the changes (those whose values are made), what
// reads answered for their keys while the file could not be read, and this run's copy of what gave
// way, as it stands.
struct Batch {
    Changes changes;
    std::map<std::string, std::optional<std::string>, std::less<>> seen;
    std::shared_ptr<io::OwnedCopy> copy;
    Store unmerged;
};

// What the write did with a batch.
struct Outcome {
    std::expected<Cached, Unwritten> written = std::unexpected(Unwritten{});
    // The keys whose changes would have grown the store past its cap, refused while the rest of
    // the batch is written.
    std::vector<std::string> past_cap;
    // The keys whose changes give way to what the file holds (see `FileState::seen`), and those of
    // them this run's copy holds for the first time.
    std::vector<std::string> gave_way;
    std::vector<std::string> newly_unmerged;
    // Why what gives way could not be kept aside, if it could not: those changes wait in memory.
    std::optional<io::Failure> unkept;
    // The keys the file took, and those it did not, for the write's report.
    std::vector<std::string> took;
    std::vector<std::string> refused;

    // A change that gave way but could not be kept aside: still to be written somewhere.
    bool waits(const Batch& batch, const std::string& key) const {
        return unkept && std::ranges::binary_search(gave_way, key) && batch.changes.find(key)->second.value;
    }
};

// The batch of `path`'s changes to write now, once the values still to be made are (those made
// meanwhile wait for the next write, which their maker or change queues); none when there is
// nothing to write. Called with the store lock held, which it lets go while values are made.
std::optional<Batch> take_batch(std::unique_lock<std::mutex>& guard, const std::filesystem::path& path) {
    make_values(guard, path);
    const Changes* found = pending_of(path);
    if (found == nullptr || found->empty()) return std::nullopt;
    Batch batch;
    for (const auto& [key, change] : *found) {
        if (!change.make) batch.changes.emplace(key, change);
    }
    if (batch.changes.empty()) return std::nullopt;
    if (const FileState* file = known(path)) {
        for (const auto& [key, change] : batch.changes) {
            if (const std::optional<std::string>* mark = mark_of(path, key)) batch.seen.emplace(key, *mark);
        }
        batch.copy = file->copy;
        batch.unmerged = file->unmerged;
    }
    return batch;
}

// Keeps the changes of the batch that give way in this run's copy beside the store (made on the
// first, the oldest earlier copies going); a copy that cannot be made or rewritten is noted in the
// outcome, and holds back only the changes it was for. Under the lock file, without the store lock.
void keep_unmerged(const std::filesystem::path& path, Batch& batch, Outcome& outcome) {
    outcome.unkept.reset();
    Store kept = batch.unmerged;
    for (const std::string& key : outcome.gave_way) {
        const Change& change = batch.changes.find(key)->second;
        if (!change.value) continue;  // a removal leaves nothing to keep
        if (!kept.contains(key) && std::ranges::find(outcome.newly_unmerged, key) == outcome.newly_unmerged.end())
            outcome.newly_unmerged.push_back(key);
        kept.insert_or_assign(key, *change.value);
    }
    if (kept == batch.unmerged) return;
    const std::string bytes = serialize(kept);
    if (batch.copy && batch.copy->still_named()) {
        std::expected<void, io::Failure> replaced = io::replace_owned(path, *batch.copy, bytes);
        if (!replaced) outcome.unkept = replaced.error();
    } else {
        // This run's first copy (or its copy was removed by hand, and this one holds all it held):
        // the oldest of the copies of runs that ended go, so that a few stay.
        io::remove_oldest_copies(path, ".unmerged", kUnmergedCopies - 1);
        std::expected<std::unique_ptr<io::OwnedCopy>, io::Failure> copy = io::keep_owned(path, bytes, ".unmerged");
        if (copy) {
            batch.copy = std::move(*copy);
        } else {
            outcome.unkept = copy.error();
        }
    }
    if (!outcome.unkept) batch.unmerged = std::move(kept);
}

// Writes the batch over what the file holds: the changes that give way are kept aside rather than
// written, those past the cap refused. Without the store lock.
Outcome write_batch(const std::filesystem::path& path, bool patient, Batch& batch) {
    Outcome outcome;
    std::vector<Applied> applied;
    outcome.written = rewrite(
        path, patient,
        [&](Store& store, bool missing) {
            // A store gone for good holds nothing to give way to: it is made anew with the changes.
            outcome.gave_way = missing ? std::vector<std::string>{} : giving_way(store, batch.changes, batch.seen);
            Changes written;
            for (const auto& [key, change] : batch.changes) {
                if (!std::ranges::binary_search(outcome.gave_way, key)) written.emplace(key, change);
            }
            applied = apply_batch(store, written);
        },
        [&](Store& store, std::size_t size) {
            outcome.past_cap = refuse_past_cap(store, applied, size);
            if (outcome.past_cap.empty()) return Trimmed::None;
            return outcome.past_cap.size() == applied.size() ? Trimmed::All : Trimmed::Some;
        },
        [&]() -> std::expected<bool, Unwritten> {
            keep_unmerged(path, batch, outcome);
            return applied.size() > outcome.past_cap.size();
        });
    take_back_file_size_signal();
    return outcome;
}

// Forgets the batch's changes that memory still holds as they were (not those made since), but
// for those that wait. Called with the store lock held.
void forget(const std::filesystem::path& path, const Batch& batch, const Outcome& outcome, bool keep_waiting) {
    Memory& state = memory();
    auto changes = state.pending.find(path);
    if (changes == state.pending.end()) return;
    for (const auto& [key, change] : batch.changes) {
        if (keep_waiting && outcome.waits(batch, key)) continue;
        auto now = changes->second.find(key);
        if (now != changes->second.end() && now->second.serial == change.serial) changes->second.erase(now);
    }
    if (changes->second.empty()) state.pending.erase(changes);
}

// Marks the batch's changes that memory still holds as they were as refused by the file (`only`,
// when given, says which), noting in the outcome those refused for the first time. Answers whether
// there were any. Called with the store lock held.
bool mark_refused(const std::filesystem::path& path, const Batch& batch, Outcome& outcome,
                  const std::function<bool(const std::string&)>& only = {}) {
    bool first = false;
    auto changes = memory().pending.find(path);
    if (changes == memory().pending.end()) return false;
    for (const auto& [key, change] : batch.changes) {
        if (only && !only(key)) continue;
        auto now = changes->second.find(key);
        if (now == changes->second.end() || now->second.serial != change.serial) continue;
        if (!now->second.refused) {
            first = true;
            outcome.refused.push_back(key);
        }
        now->second.refused = true;
    }
    return first;
}

// The file took the write: what it holds of the batch is forgotten, and each change that gave way
// or passed the cap is dropped (told to the flushes that wait for it), but for those that could not
// be kept aside, which wait for the next try. Called with the store lock held.
void settle_written(const std::filesystem::path& path, const Batch& batch, Outcome& outcome) {
    Memory& state = memory();
    forget(path, batch, outcome, true);
    std::vector<std::string> waiting;
    for (const auto& [key, change] : batch.changes) {
        if (outcome.waits(batch, key)) {
            waiting.push_back(key);
        } else if (std::ranges::binary_search(outcome.gave_way, key) ||
                   std::ranges::binary_search(outcome.past_cap, key)) {
            note_dropped(path, key, change.serial, true);
            outcome.refused.push_back(key);
        } else {
            // The file holds what this process wrote: the key is like any other from now on, but
            // for a newer change made meanwhile while the file could not be read, which stays held,
            // now on what this write left there.
            const Changes* now = pending_of(path);
            const bool newer_held = now != nullptr && now->contains(key) && mark_of(path, key) != nullptr;
            saw(path, key, change.value, newer_held);
            outcome.took.push_back(key);
        }
    }
    // Kept in memory, where reads answer them, to be kept aside at the writer's next try: refused as
    // by a failed write, which the program's end, should it have begun, tries once more.
    if (!waiting.empty()) {
        mark_refused(path, batch, outcome, [&](const std::string& key) { return outcome.waits(batch, key); });
        ++state.refusals;
        const std::string cause =
            fmt::format("the changes that give way to it could not be kept aside: {}", *outcome.unkept);
        std::optional<std::string>& last = file_state(path).last_failure;
        if (!last || fault_of(*last) != fault_of(cause)) {
            QEL_LOG_WARN(kLogTarget,
                         "qel-part-preferences: {} holds other values than were answered while it could not be "
                         "read, and {}; the changes of {} wait in memory and are tried again within seconds, the "
                         "others are written",
                         path.string(), cause, joined(waiting));
        }
        last = cause;
    }
    if (outcome.unkept) outcome.newly_unmerged.clear();
    // Once for each key this run keeps aside; its later changes go to the same copy.
    std::vector<std::string> removals;
    for (const std::string& key : outcome.gave_way) {
        if (!batch.changes.find(key)->second.value) removals.push_back(key);
    }
    if (!outcome.newly_unmerged.empty() || !removals.empty()) {
        std::string kept;
        if (!outcome.newly_unmerged.empty()) {
            kept = fmt::format("; the changes of {} are kept as {}", joined(outcome.newly_unmerged),
                               batch.copy->name().string());
        }
        if (!removals.empty()) kept += fmt::format("; the removal of {} is not made", joined(removals));
        QEL_LOG_WARN(kLogTarget,
                     "qel-part-preferences: {} holds other values than were answered while it could not be "
                     "read: the file's values stand, and the changes made meanwhile are not written{}",
                     path.string(), kept);
    }
    // Also when nothing was written (every change gave way) and the version read is not known: those
    // entries are the file as last read, which the next read reads again, and which reads answer
    // should the file then not read.
    state.cached.insert_or_assign(path, std::move(*outcome.written));
    // The file reads again: a later problem with it is news.
    if (FileState* file = known(path)) {
        file->read_report.clear();
        if (waiting.empty()) file->last_failure.reset();
        tidy(path);
    }
    if (waiting.empty()) {
        retried(path);
    } else {
        retry_later(path);
    }
    if (!outcome.past_cap.empty()) {
        QEL_LOG_WARN(kLogTarget,
                     "qel-part-preferences: {} would grow past {} bytes with the change(s) of {}: they are "
                     "refused, and those keys keep what they held; the other changes are written",
                     path.string(), kMaxStoreBytes, joined(outcome.past_cap));
    }
}

// The write could never be made (the batch alone passes the cap): its changes are dropped. Called
// with the store lock held.
void settle_dropped(const std::filesystem::path& path, const Batch& batch, Outcome& outcome) {
    forget(path, batch, outcome, false);
    for (const auto& [key, change] : batch.changes) {
        note_dropped(path, key, change.serial, true);
        outcome.refused.push_back(key);
    }
    QEL_LOG_WARN(kLogTarget, "qel-part-preferences: {} is left as it was: {}; the change is refused", path.string(),
                 outcome.written.error().cause);
}

// The file refused the write: its changes stay in memory to be tried again, told and logged for
// those this write was the first to carry, or when the cause is another than before, not at every
// try. Called with the store lock held.
void settle_refused(const std::filesystem::path& path, const Batch& batch, Outcome& outcome) {
    const std::string& cause = outcome.written.error().cause;
    bool news = mark_refused(path, batch, outcome);
    ++memory().refusals;
    std::optional<std::string>& last = file_state(path).last_failure;
    news = news || !last || fault_of(*last) != fault_of(cause);
    last = cause;
    retry_later(path);
    if (!news) return;
    QEL_LOG_WARN(kLogTarget,
                 "qel-part-preferences: {} was not written: {}; {} unsaved change(s) stay in memory and are tried "
                 "again within seconds",
                 path.string(), cause, batch.changes.size());
}

// Writes the changes waiting for `path` together, then keeps in memory only those the file did not
// take: all of them after a failure (so reads answer them, and the writer tries them again), and
// the changes made while the file was written. A change that gives way to what the file holds is
// kept aside beside the store instead, and reported as not written.
void write_pending(std::unique_lock<std::mutex>& guard, const std::filesystem::path& path, bool patient) {
    Memory& state = memory();
    std::optional<Batch> batch = take_batch(guard, path);
    if (!batch) return;
    state.in_flight = &batch->changes;
    state.in_flight_path = path;
    guard.unlock();
    Outcome outcome = write_batch(path, patient, *batch);
    guard.lock();
    state.in_flight = nullptr;
    state.in_flight_path.clear();
    // The copy kept aside is on disk whatever became of the write.
    if (batch->copy) {
        FileState& file = file_state(path);
        file.copy = batch->copy;
        file.unmerged = batch->unmerged;
    }
    if (outcome.written) {
        settle_written(path, *batch, outcome);
    } else if (!outcome.written.error().keep) {
        settle_dropped(path, *batch, outcome);
    } else {
        settle_refused(path, *batch, outcome);
    }
    // Told once memory holds the outcome, outside the lock so that the report may use the store.
    WriteReport report = state.report;
    if (!report || (outcome.took.empty() && outcome.refused.empty())) return;
    guard.unlock();
    if (!outcome.took.empty()) report(outcome.took, true);
    if (!outcome.refused.empty()) report(outcome.refused, false);
    guard.lock();
}

// One turn of the writer: the first whole-store job, else the first store with changes to write;
// then what was dropped outside it is reported. Called with the store lock held and something
// queued; whatever happens in the turn, it ends with the writer no longer writing.
void run_turn(std::unique_lock<std::mutex>& guard, bool patient) {
    Memory& state = memory();
    struct Turn {
        std::unique_lock<std::mutex>& guard;
        ~Turn() {
            if (!guard.owns_lock()) guard.lock();
            Memory& state = memory();
            state.writing = false;
            state.idle->notify_all();
            state.work->notify_one();
        }
    } turn{guard};
    state.writing = true;
    if (!state.jobs.empty()) {
        std::function<void(bool)> job = std::move(state.jobs.front());
        state.jobs.pop_front();
        guard.unlock();
        job(patient);
        take_back_file_size_signal();
        guard.lock();
    } else {
        std::filesystem::path path = std::move(state.dirty.front());
        state.dirty.pop_front();
        write_pending(guard, path, patient);
    }
    if (!state.dropped_unreported.empty() && state.report) {
        std::vector<std::string> keys = std::exchange(state.dropped_unreported, {});
        std::ranges::sort(keys);
        keys.erase(std::ranges::unique(keys).begin(), keys.end());
        WriteReport report = state.report;
        guard.unlock();
        report(std::move(keys), false);
        guard.lock();
    } else {
        state.dropped_unreported.clear();
    }
}

// Queues again `path`, or every store, when it holds changes its file refused. Called with the
// store lock held.
void queue_refused(const std::filesystem::path* path);

void run_writer() {
    block_file_size_signal();
    Memory& state = memory();
    std::unique_lock guard(store_lock());
    state.writer_ready = ::getpid();
    state.idle->notify_all();
    for (;;) {
        // Never beside a turn that a flush runs itself (while this thread could not start): two
        // writes of one store at once could lay an older change over a newer one.
        auto ready = [&] { return (!state.dirty.empty() || !state.jobs.empty()) && !state.writing; };
        if (state.retry_at) {
            // What a file refused is tried again on its own, though no change comes after it.
            if (!state.work->wait_until(guard, *state.retry_at, ready)) {
                state.retry_at.reset();
                const std::filesystem::path path = state.retry_path;
                queue_refused(&path);
                continue;
            }
        } else {
            state.work->wait(guard, ready);
        }
        run_turn(guard, true);
    }
}

// Does the writer's work on the calling thread, for a process whose writer thread could not start:
// nothing then waits for a writer that is not there, nor (until the program ends) for a lock another
// process holds. Called with the store lock held.
void write_here(std::unique_lock<std::mutex>& guard) {
    Memory& state = memory();
    sigset_t file_size;
    sigemptyset(&file_size);
    sigaddset(&file_size, SIGXFSZ);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &file_size, &before);
    struct Restore {
        sigset_t& before;
        ~Restore() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
    } restore{before};
    for (;;) {
        // Another thread may be doing the same.
        state.idle->wait(guard, [&] { return !state.writing; });
        if (state.dirty.empty() && state.jobs.empty()) break;
        run_turn(guard, false);
    }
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
    state.lock_elsewhere = false;
    state.holding_lock = false;
    state.in_flight = nullptr;
    state.in_flight_path.clear();
    // Made anew over the old ones, which no thread of this process waits on.
    ::new (static_cast<void*>(state.work)) std::condition_variable;
    ::new (static_cast<void*>(state.idle)) std::condition_variable;
    state.writer_pid = 0;
    state.writer_ready = 0;
}

// A forked child also starts with none of the parent's changes: they are the parent's to write, and
// the child writing one of them later would put an older value over a newer one the parent wrote
// meanwhile. Its reads answer the file. Nor does it inherit the parent's ending.
void start_afresh_in_child() {
    forget_parents_writer();
    Memory& state = memory();
    // With them go the values the parent's threads were making, what it was to try again and
    // what it dropped. The changes the child gives way with go to a copy of its own.
    state.pending.clear();
    state.makers = 0;
    state.retry_at.reset();
    state.retry_path.clear();
    state.retry_wait = std::chrono::milliseconds{0};
    state.flushes.clear();
    state.dropped_unreported.clear();
    for (auto& [path, file] : state.files) {
        file.dropped.clear();
        // Its descriptor of the parent's copy is closed already: the copy stays the parent's.
        if (file.copy) file.copy->forget();
        file.copy.reset();
        file.unmerged.clear();
        file.met_unreadable = false;
        file.missing_since.reset();
    }
    std::erase_if(state.files, [](const auto& entry) { return entry.second.empty(); });
    state.ending.reset();
    state.ending_report.clear();
    io::give_up_locking_at({});
}

#if defined(__SANITIZE_THREAD__)
// Under the thread sanitizer the writer runs on a stack of its own, never freed (the thread never
// ends). A child forked from a process with threads inherits glibc's cache of their stacks, and a
// thread it starts on one of them gets the id of the parent's thread that had it; the sanitizer,
// which still counts that thread as alive in the child, then ends the child ("dup thread with used
// id"). A stack mapped afresh gives an id no earlier thread had.
void start_writer_thread() {
    pthread_attr_t attributes;
    if (int error = pthread_attr_init(&attributes))
        throw std::system_error(error, std::generic_category(), "starting a thread");
    struct Attributes {
        pthread_attr_t& attributes;
        ~Attributes() { pthread_attr_destroy(&attributes); }
    } release{attributes};
    constexpr std::size_t kStack = std::size_t{8} << 20;
    void* stack =
        ::mmap(nullptr, kStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) throw std::system_error(errno, std::generic_category(), "starting a thread");
    pthread_t thread;
    int error = pthread_attr_setstack(&attributes, stack, kStack);
    if (error == 0) error = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (error == 0) {
        error = pthread_create(
            &thread, &attributes,
            [](void*) -> void* {
                run_writer();
                return nullptr;
            },
            nullptr);
    }
    if (error != 0) {
        ::munmap(stack, kStack);
        throw std::system_error(error, std::generic_category(), "starting a thread");
    }
}
#else
void start_writer_thread() { std::thread(run_writer).detach(); }
#endif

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
        // Nor while the writer thread is still starting: setting itself up, it allocates (and so
        // does the sanitizers' bookkeeping of a new thread), and a child forked then could inherit
        // the allocator's lock taken, for good, by a thread the child does not have.
        pthread_atfork(
            [] {
                std::unique_lock guard(store_lock());
                Memory& state = memory();
                const pid_t self = ::getpid();
                state.idle->wait(guard, [&] { return state.writer_pid != self || state.writer_ready == self; });
                (void)guard.release();
            },
            [] { store_lock().unlock(); },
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
        start_writer_thread();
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
    hold_if_unreadable(path, key);
    state.pending[path].insert_or_assign(std::string(key), std::move(change));
    mark_dirty(path);
}

// So that what a file refused is tried once more rather than only with a next change, which may
// never come.
void queue_refused(const std::filesystem::path* path) {
    for (const auto& [target, changes] : memory().pending) {
        if ((path == nullptr || target == *path) && holds_refused(changes)) mark_dirty(target);
    }
}

// Whether the writer has nothing queued, no turn running and no read makes a value it would write.
// Called with the store lock held.
bool idle() {
    Memory& state = memory();
    return state.dirty.empty() && state.jobs.empty() && !state.writing && state.makers == 0;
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
        if (state.holding_lock) {
            why = fmt::format("its write was still under way after {} s", kExitWriteWait.count());
        } else if (io::waiting_for_lock()) {
            why = "another process holds its lock";
        } else if (const FileState* file = known(path); refused && file != nullptr && file->last_failure) {
            why = "its last write failed: " + *file->last_failure;
        }
        report.append(report.empty() ? "" : "; ")
            .append(fmt::format("{} change(s) to {} are left unwritten ({}): {}", changes.size(), path.string(), why,
                                keys));
    }
    if (report.empty() || report == state.ending_report) return;
    state.ending_report = report;
    QEL_LOG_WARN(kLogTarget, "qel-part-preferences: the program ends and {}", report);
}

// Whether the flush that began when `drops_before` drops had been made, and waited for the changes
// made before `made_before`, saw any of them dropped; those are answered for from now on, and the
// drops no flush under way is left to answer are forgotten. Called with the store lock held.
bool none_dropped(const std::filesystem::path& path, std::uint64_t made_before, std::uint64_t drops_before) {
    Memory& state = memory();
    // This flush is over; a flush still under way that began before a drop answers for it too.
    state.flushes.erase(state.flushes.find(drops_before));
    FileState* file = known(path);
    if (file == nullptr) return true;
    bool none = true;
    for (Dropped& change : file->dropped) {
        if (change.serial >= made_before || (change.drop <= drops_before && change.answered)) continue;
        none = false;
        change.answered = true;
    }
    const std::uint64_t earliest = state.flushes.empty() ? state.drops : *state.flushes.begin();
    std::erase_if(file->dropped, [&](const Dropped& change) { return change.answered && change.drop <= earliest; });
    tidy(path);
    return none;
}

// When the writer tries again a store given a moment to come back, if that is within the ending's
// time. Called with the store lock held.
std::optional<std::chrono::steady_clock::time_point> come_back_due() {
    Memory& state = memory();
    if (!state.retry_at || !state.ending || *state.retry_at > *state.ending) return std::nullopt;
    const FileState* file = known(state.retry_path);
    if (file == nullptr || !file->missing_since) return std::nullopt;
    return state.retry_at;
}

bool flush_pending(bool ending) {
    std::unique_lock guard(store_lock());
    Memory& state = memory();
    // The changes made so far, which the answer is about, and the drops made so far.
    const std::uint64_t made_before = state.next_serial;
    const std::uint64_t drops_before = state.drops;
    state.flushes.insert(drops_before);
    struct Under {
        Memory& state;
        std::uint64_t drops_before;
        bool done = false;
        ~Under() {
            if (!done) state.flushes.erase(state.flushes.find(drops_before));
        }
    } under{state, drops_before};
    if (ending && !state.ending) {
        const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
        state.ending = now + kExitWait;
        state.ending_write = now + kExitWriteWait;
        io::give_up_locking_at(*state.ending);
    }
    // What the file refused is tried again at once, as a screen closes (the store the environment
    // names) and as the program ends (every store), rather than at the writer's next try.
    std::optional<std::filesystem::path> current = store_path();
    if (ending) {
        queue_refused(nullptr);
    } else if (current) {
        queue_refused(&*current);
    }
    if (!ensure_writer()) {
        const std::uint64_t refused_before = state.refusals;
        write_here(guard);
        // As with the writer thread below: what the ending's write refused (a disk full for a
        // moment) is tried once more within its time.
        if (state.ending && state.refusals != refused_before && std::chrono::steady_clock::now() < *state.ending) {
            queue_refused(nullptr);
            write_here(guard);
        }
    } else if (state.ending) {
        // The lock is waited for until the ending's first bound; a write that holds it, until the
        // second.
        // A write under way as the end began, or one it queued, may fail just then (a disk full for
        // a moment): what it refused is tried once more rather than left to a retry after the end.
        const std::uint64_t refused_before = state.refusals;
        bool tried_again = false;
        for (;;) {
            if (idle() && !tried_again && state.refusals != refused_before &&
                std::chrono::steady_clock::now() < *state.ending) {
                tried_again = true;
                queue_refused(nullptr);
                continue;
            }
            if (idle()) {
                // A store gone missing just after it could not be read is tried again once its
                // moment to come back is over: within the ending's time, that try is waited for.
                std::optional<std::chrono::steady_clock::time_point> due = come_back_due();
                if (!due) break;
                state.idle->wait_until(guard,
                                       std::max(*due, std::chrono::steady_clock::now() + std::chrono::milliseconds(1)));
                continue;
            }
            const std::chrono::steady_clock::time_point until = state.holding_lock ? state.ending_write : *state.ending;
            if (std::chrono::steady_clock::now() >= until) break;
            state.idle->wait_until(guard, until);
        }
    } else {
        // Never for another process: while it holds the store's lock, the changes wait in memory
        // for the writer, which takes the lock once it is free.
        state.idle->wait(guard, [&] { return idle() || state.lock_elsewhere; });
    }
    if (ending) report_unwritten();
    const std::optional<std::filesystem::path>& path = current;
    if (!path) return true;
    const bool all = pending_of(*path) == nullptr;
    // A change dropped for good is not in the file either: said by the flushes that waited for it.
    under.done = true;
    return none_dropped(*path, made_before, drops_before) && all;
}

MadeText make_value(std::string_view key, const MadeValue& make) {
    // Caught here, on whichever thread makes it: a maker that throws costs its own change alone,
    // never the writer thread with every other change, nor a read that waits for it.
    std::optional<std::string> text;
    try {
        text = make();
    } catch (const std::exception& error) {
        QEL_LOG_WARN(kLogTarget,
                     "qel-part-preferences: the value of {} could not be made ({}); its change is dropped and the "
                     "key keeps what it held",
                     key, error.what());
        return {std::nullopt, true};
    } catch (...) {
        QEL_LOG_WARN(kLogTarget,
                     "qel-part-preferences: the value of {} could not be made (its maker threw); its change is "
                     "dropped and the key keeps what it held",
                     key);
        return {std::nullopt, true};
    }
    if (!text) return {};
    if (!storable(key, *text)) return {std::nullopt, true};
    return {std::move(text), false};
}

}  // namespace

Store load() {
    std::unique_lock guard(store_lock());
    std::optional<std::filesystem::path> path = store_path();
    if (!path) return {};
    settle_all(guard, *path);
    Store store = *file_entries(*path).entries;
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
    // Written by the writer thread, and waited for: in its next turn, before the changes still
    // queued (whole-store jobs go first), which it replaces, as it replaces whatever the file held.
    // A change made after this call is written after it.
    const bool writer = ensure_writer();
    Memory& state = memory();
    std::optional<bool> done;
    std::uint64_t serial_before = state.next_serial;
    state.jobs.emplace_back([&, target = *path](bool patient) {
        std::expected<Cached, Unwritten> written = rewrite(
            target, patient, [&](Store& entries, bool) { entries = store; },
            [](Store&, std::size_t) { return Trimmed::None; }, [] { return std::expected<bool, Unwritten>(true); });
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
        if (FileState* file = known(target)) {
            file->read_report.clear();
            // The file holds the caller's entries: what it knows of every key from now on.
            for (auto& [key, entry] : file->seen) entry = Seen{value_in(store, key), false};
        }
        for (const auto& [key, value] : store) saw(target, key, value, false);
        tidy(target);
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
    std::unique_lock guard(store_lock());
    std::optional<std::filesystem::path> path = store_path();
    if (!path) return std::nullopt;
    return lookup(guard, *path, key);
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
    hold_if_unreadable(*path, key);
    state.pending[*path].insert_or_assign(std::string(key), std::move(change));
    mark_dirty(*path);
    return true;
}

bool remove(std::string_view key) {
    std::unique_lock guard(store_lock());
    std::optional<std::filesystem::path> path = store_path();
    // An absent key leaves everything untouched, the lock file included.
    if (!path || !lookup(guard, *path, key)) return false;
    commit(*path, key, std::nullopt);
    return true;
}

bool rename_key(std::string_view from, std::string_view to) {
    if (!storable(to, {})) return false;
    std::unique_lock guard(store_lock());
    std::optional<std::filesystem::path> path = store_path();
    if (!path) {
        warn_no_path();
        return false;
    }
    std::optional<std::string> value = lookup(guard, *path, from);
    if (!value) return false;
    if (from == to) return true;
    if (!storable(to, *value)) return false;
    // Once answered, the move stands: so it is made only on what the file holds. A key marked by a
    // read while the file could not be read is settled now, against the file as it reads now (a
    // value this process is writing there counts as its own): the mark goes where the file holds
    // what was answered, and otherwise nothing moves, since the value to move, or the one it
    // replaces, was made without what the file holds.
    for (std::string_view key : {from, to}) {
        const std::optional<std::string>* mark = mark_of(*path, key);
        if (mark == nullptr) continue;
        FileView file = file_entries(*path);
        std::optional<std::string> held = value_in(*file.entries, key);
        bool own = false;
        if (memory().in_flight != nullptr && memory().in_flight_path == *path) {
            auto writing = memory().in_flight->find(key);
            own = writing != memory().in_flight->end() && writing->second.value == held;
        }
        if (!file.readable || (held != *mark && !own)) {
            QEL_LOG_WARN(kLogTarget, "qel-part-preferences: {} is not moved to {}: {} {}", from, to, path->string(),
                         file.readable ? fmt::format("holds another value of {} than was answered while it could not "
                                                     "be read",
                                                     key)
                                       : std::string("cannot be read"));
            return false;
        }
        drop_mark(*path, key);
    }
    const std::uint64_t together = memory().next_serial;
    commit(*path, to, *value, together);
    commit(*path, from, std::nullopt, together);
    return true;
}

bool contains(std::string_view key) {
    std::unique_lock guard(store_lock());
    std::optional<std::filesystem::path> path = store_path();
    return path && lookup(guard, *path, key).has_value();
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
