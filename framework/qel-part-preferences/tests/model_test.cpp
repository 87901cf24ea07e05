// The store checked against a model of its promise in random sequences of steps: what a caller is
// told written is in the file after any ending; a change made while the file could not be read
// gives way, whole, to what the file holds when it comes back, and is kept aside; nothing older is
// lost; a copy kept aside belongs to the run that made it.
//
// Each run of the program is a child process that owns a store and takes its steps over a socket,
// so that it can be killed or ended as a program is; the test process plays the user and the other
// programs (a folder put in the store's place, a file put back, another process's write, the lock
// held). The model knows what the file held at each step the test took itself, and what each run
// changed since: where the store's own writer may have written or not, it allows both, and holds
// the store to one answer where the promise gives one (after a flush that says all is written, and
// after an ending with nothing in the way). Every value is unique and names who made it, so the
// file tells which change it holds.
//
// RapidCheck prints the seed of a failing sequence and the shrunk sequence; RC_PARAMS=reproduce=...
// runs it again.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include "qel_part_preferences/file.hpp"
#include "qel_part_preferences/save_steps.hpp"
#include "test_support.hpp"

// A broken promise fails the sequence with what was seen; the message is made only then. The first
// one is kept for the report: a failure that depends on the writer's timing may not come again as
// the sequence is shrunk.
#define PROMISE(holds, message)                                     \
    do {                                                            \
        if (!(holds)) qel_part_preferences::model::broken(message); \
    } while (false)

namespace qel_part_preferences::model {

inline std::string& first_broken() {
    static std::string message;
    return message;
}

[[noreturn]] inline void broken(const std::string& message) {
    if (first_broken().empty()) first_broken() = message;
    RC_FAIL(message);
}

// One step of a sequence. A step that does not fit the state it meets (a put-back with nothing
// in the store's place) is passed over, so that a shrunk sequence stays meaningful.
enum class Kind : std::uint8_t {
    Set,
    Remove,
    Get,
    Flush,
    Folder,         // a folder put in the store's place (its file moved away)
    Fifo,           // a FIFO put there
    PutBack,        // the file put back: as it was, with one key changed, or not at all (`variant`)
    ReadFault,      // the run may not read the store (its mode taken away), or may again
    DiskFull,       // writes fail as on a full disk, or no longer
    ReadOnly,       // writes fail as on a read-only file system, or no longer
    LockHeld,       // another process takes the store's lock, or lets it go
    OtherWrites,    // another process writes one key, as its writer does
    OtherGivesWay,  // another run keeps a change aside, as one that met the file unreadable does
    Foreign,        // a file of the user's with a name like a copy's
    Kill,           // SIGKILL of the run
    End,            // the run ends as the program does
};

struct Step {
    Kind kind = Kind::Get;
    int key = 0;
    int variant = 0;
};

inline const char* name_of(Kind kind) {
    switch (kind) {
        case Kind::Set:
            return "set";
        case Kind::Remove:
            return "remove";
        case Kind::Get:
            return "get";
        case Kind::Flush:
            return "flush";
        case Kind::Folder:
            return "folder";
        case Kind::Fifo:
            return "fifo";
        case Kind::PutBack:
            return "put-back";
        case Kind::ReadFault:
            return "read-fault";
        case Kind::DiskFull:
            return "disk-full";
        case Kind::ReadOnly:
            return "read-only";
        case Kind::LockHeld:
            return "lock-held";
        case Kind::OtherWrites:
            return "other-writes";
        case Kind::OtherGivesWay:
            return "other-gives-way";
        case Kind::Foreign:
            return "foreign-copy";
        case Kind::Kill:
            return "kill";
        case Kind::End:
            return "end";
    }
    return "?";
}

constexpr std::array<const char*, 3> kKeys = {"a", "b", "c"};

// RapidCheck prints a failing sequence with this.
inline void showValue(const Step& step, std::ostream& os) {
    os << name_of(step.kind);
    switch (step.kind) {
        case Kind::Set:
        case Kind::Remove:
        case Kind::Get:
        case Kind::OtherWrites:
        case Kind::OtherGivesWay:
            os << ' ' << kKeys[static_cast<std::size_t>(step.key)];
            break;
        case Kind::PutBack:
            os << (step.variant == 0   ? " as-it-was"
                   : step.variant == 1 ? std::string(" with-") + kKeys[static_cast<std::size_t>(step.key)] + "-changed"
                                       : " nothing");
            break;
        case Kind::Foreign:
            os << (step.variant == 0 ? " .unmerged.0" : " .unmerged.007");
            break;
        default:
            break;
    }
}

namespace {

namespace fs = std::filesystem;
using Value = std::optional<std::string>;

// ---- A run: a child process that owns a store and takes its steps over a socket ----

enum class Op : char { Get = 'g', Set = 's', Remove = 'r', Flush = 'f', ReadFault = 'R', SaveFault = 'S', End = 'e' };

bool write_all(int fd, const void* data, std::size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t done = ::write(fd, at, size);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        at += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

bool read_all(int fd, void* data, std::size_t size) {
    char* at = static_cast<char*>(data);
    while (size > 0) {
        ssize_t done = ::read(fd, at, size);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        at += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

bool send_text(int fd, std::string_view text) {
    auto size = static_cast<std::uint32_t>(text.size());
    return write_all(fd, &size, sizeof size) && write_all(fd, text.data(), text.size());
}

std::optional<std::string> receive_text(int fd) {
    std::uint32_t size = 0;
    if (!read_all(fd, &size, sizeof size)) return std::nullopt;
    std::string text(size, '\0');
    if (!read_all(fd, text.data(), size)) return std::nullopt;
    return text;
}

// The run's side: takes steps until told to end or the socket closes.
[[noreturn]] void serve(int fd) {
    ::alarm(60);  // a run that hangs ends, rather than the test run
    for (;;) {
        char op = 0;
        if (!read_all(fd, &op, 1)) ::_exit(0);
        std::optional<std::string> key = receive_text(fd);
        std::optional<std::string> arg = receive_text(fd);
        if (!key || !arg) ::_exit(0);
        std::string reply;
        switch (static_cast<Op>(op)) {
            case Op::Get: {
                Value value = qel_part_preferences::get(*key);
                reply = value ? "v" + *value : "n";
                break;
            }
            case Op::Set:
                reply = qel_part_preferences::set(*key, *arg) ? "t" : "f";
                break;
            case Op::Remove:
                reply = qel_part_preferences::remove(*key) ? "t" : "f";
                break;
            case Op::Flush:
                reply = qel_part_preferences::flush() ? "t" : "f";
                break;
            case Op::ReadFault:
                file::set_read_fault(*arg == "on" ? EACCES : 0);
                reply = "t";
                break;
            case Op::SaveFault:
                file::set_save_fault(file::SaveStep::Written, *arg == "full" ? ENOSPC : 0);
                file::set_save_fault(file::SaveStep::TemporaryCreated, *arg == "read-only" ? EROFS : 0);
                reply = "t";
                break;
            case Op::End: {
                reply = qel_part_preferences::flush_for_exit() ? "t" : "f";
                (void)send_text(fd, reply);
                ::_exit(0);
            }
        }
        if (!send_text(fd, reply)) ::_exit(0);
    }
}

class Run {
public:
    explicit Run(int id) : id_(id) {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // Nothing of the test's own is held on: a lock the test takes as another process does
            // would stay taken while this descriptor of it lives.
            if (fds[1] != 3) {
                ::dup2(fds[1], 3);
                ::close(fds[1]);
            }
            ::close_range(4, ~0U, 0);
            serve(3);
        }
        ::close(fds[1]);
        fd_ = fds[0];
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    ~Run() { kill(); }

    int id() const { return id_; }
    bool alive() const { return pid_ > 0; }

    std::string call(Op op, std::string_view key = {}, std::string_view arg = {}) {
        char code = static_cast<char>(op);
        if (!write_all(fd_, &code, 1) || !send_text(fd_, key) || !send_text(fd_, arg)) return "!";
        return receive_text(fd_).value_or("!");
    }
    // Ends it as the program ends: true when its ending said every change is in the file.
    bool end() {
        const bool all = call(Op::End) == "t";
        reap();
        return all;
    }
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        reap();
    }

private:
    void reap() {
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    int id_;
    pid_t pid_ = -1;
    int fd_ = -1;
};

// ---- The model ----

// The run's change of a key that no check has settled yet.
struct Change {
    Value value;
    // Made while the run could not read the file: it gives way when the file comes back holding
    // something else than the run last saw there.
    bool in_outage = false;
    // What the run last saw of the key (a read, or its own write), if it saw it at all.
    std::optional<Value> basis;
    // What the file held when the outage ended after the change (none: the store was missing).
    std::optional<std::optional<file::Store>> came_back;
    // The store looked at the file after it came back.
    bool looked_since_back = false;
    // Another process wrote the key after the change, during the outage, or after it ended: the
    // store may write either.
    bool other_during_outage = false;
    bool loose = false;
    // The run looked at the file (a read, a flush) during the outage, at or after the change: the
    // store knows it could not read it. (Its writer may have looked too, but when is its own.)
    bool looked = false;
    // The file was seen holding it before another process wrote the key; another process wrote the
    // key after it was made.
    bool written_before = false;
    bool other_after = false;
    // Made to a key the run read while the file could not be read (or whose change gave way), and
    // has not read from the file since.
    bool marked = false;
    // The change of the key made while the file read that this one, made in the outage, replaced
    // before a check settled it. The writer may hold it in hand, waiting for the lock, and write it
    // once the outage is over: the file then holds the run's own value, on which this change is
    // written, whatever another process wrote before. Whether the writer wrote it before the other's
    // write (this change then gives way) or after is the writer's timing, which the model cannot see.
    std::optional<Value> ordinary;
};

// What a change is to come to.
enum class Expect : std::uint8_t { Written, GivesWay, Either };

struct RunModel {
    std::map<std::string, Change, std::less<>> changes;
    std::map<std::string, std::optional<Value>, std::less<>> seen;  // unset: never seen
    // Keys the run read while the file could not be read, or whose change gave way, and has not read
    // from the file since: a later change may give way too.
    std::set<std::string, std::less<>> unseen;
    // Keys read during an outage that answered the run's own change, which may have been written
    // by then: the store may have marked them or not.
    std::set<std::string, std::less<>> maybe;
    // Every value of each key the run made since the last check settled it: the writer may have
    // written any of them by now.
    std::map<std::string, std::set<Value>, std::less<>> made;
    file::Store kept;              // the latest change of each key that gave way
    std::optional<fs::path> copy;  // where they are kept
    bool read_fault = false;
    std::string save_fault = "none";
    // The run looked at the file since the outage began or ended: the store knows which it is.
    bool looked = true;
    int count = 0;
};

struct Copy {
    int owner = 0;
    file::Store holds;
    int made = 0;  // the order copies were made in
};

class StoreModel {
public:
    StoreModel() {
        fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "qel-model-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
        env_.set("QEL_PREFS_DIR", dir_.string());
        env_.set("QEL_APP_ID", "model");
        store_ = dir_ / "model.store";
        away_ = dir_ / "model.away";
        lock_path_ = dir_ / "model.store.lock";
        file_ = {{"a", "x.a0"}, {"b", "x.b0"}};
        test::write_bytes(store_, file::serialize(file_));
    }
    StoreModel(const StoreModel&) = delete;
    StoreModel& operator=(const StoreModel&) = delete;
    ~StoreModel() {
        run_.reset();
        if (lock_fd_ >= 0) ::close(lock_fd_);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    void step(const Step& step) {
        const std::string key = kKeys[static_cast<std::size_t>(step.key)];
        switch (step.kind) {
            case Kind::Set:
                set(key);
                break;
            case Kind::Remove:
                remove(key);
                break;
            case Kind::Get:
                get(key);
                break;
            case Kind::Flush:
                flush();
                break;
            case Kind::Folder:
            case Kind::Fifo:
                take_away(step.kind == Kind::Fifo);
                break;
            case Kind::PutBack:
                put_back(step.variant, key);
                break;
            case Kind::ReadFault:
                read_fault();
                break;
            case Kind::DiskFull:
                save_fault("full");
                break;
            case Kind::ReadOnly:
                save_fault("read-only");
                break;
            case Kind::LockHeld:
                hold_lock();
                break;
            case Kind::OtherWrites:
                other_writes(key);
                break;
            case Kind::OtherGivesWay:
                other_gives_way(key);
                break;
            case Kind::Foreign:
                foreign(step.variant == 0 ? ".unmerged.0" : ".unmerged.007");
                break;
            case Kind::Kill:
                kill();
                break;
            case Kind::End:
                end();
                break;
        }
        check_copies();
    }

    // The sequence ends as a program's run ends, with nothing in the way: the file then holds
    // what the promise says.
    void finish() {
        if (lock_fd_ >= 0) hold_lock();
        if (place_ != Place::Plain) put_back(0, "a");
        if (run_ && run_->alive()) {
            if (model_.read_fault) read_fault();
            if (model_.save_fault != "none") save_fault(model_.save_fault);
            end();
        }
        check_copies();
    }

private:
    enum class Place : std::uint8_t { Plain, Folder, Fifo };

    bool outage() const { return place_ != Place::Plain || model_.read_fault; }
    bool in_the_way() const { return outage() || lock_fd_ >= 0 || model_.save_fault != "none"; }

    Run& run() {
        if (!run_ || !run_->alive()) {
            run_.emplace(next_run_++);
            model_ = RunModel{};
            model_.looked = !outage();
        }
        return *run_;
    }
    std::string tag(int run) const { return "r" + std::to_string(run) + "."; }
    // Which of its run's changes a value is: they are counted in the order they were made.
    static int count_of(const std::string& value) {
        const std::size_t dot = value.find('.');
        return dot == std::string::npos ? 0 : std::atoi(value.c_str() + dot + 1);
    }

    // What the file holds now, when it is a file: none when it is missing.
    std::optional<file::Store> on_disk() const {
        struct stat info {};
        if (::lstat(store_.c_str(), &info) != 0) return std::nullopt;
        RC_ASSERT(S_ISREG(info.st_mode));
        return file::parse(test::read_bytes(store_));
    }

    // The lock file, as another process's writer takes it.
    int take_lock() {
        if (lock_fd_ >= 0) return -1;
        int fd = ::open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        RC_ASSERT(fd >= 0);
        RC_ASSERT(::flock(fd, LOCK_EX) == 0);
        return fd;
    }
    static void let_go(int fd) {
        if (fd >= 0) ::close(fd);
    }

    // Something else than the run changed `key` in the file, which held `was` just before.
    void other_changed(const std::string& key, const file::Store& was) {
        auto change = model_.changes.find(key);
        if (change == model_.changes.end()) return;
        change->second.other_after = true;
        // The run's earlier change, not in the file yet, may be written over the other's value once
        // the outage is over, and the outage's change after it on the run's own value.
        if (change->second.ordinary && value_in(was, key) != *change->second.ordinary) change->second.loose = true;
        if (outage() && change->second.in_outage && !change->second.came_back) {
            change->second.other_during_outage = true;
        } else {
            change->second.loose = true;
        }
    }

    // What a read of the file, when the test takes it between the run's writes, may hold: each
    // key the value last known, or one of the run's changes since.
    void check_safe(const std::optional<file::Store>& holds, const char* when) {
        const file::Store now = holds.value_or(file::Store{});
        std::set<std::string> keys;
        for (const auto& [key, value] : now) keys.insert(key);
        for (const auto& [key, value] : file_) keys.insert(key);
        for (const std::string& key : keys) {
            Value got = value_in(now, key);
            if (got == value_in(file_, key)) continue;
            auto made = model_.made.find(key);
            PROMISE(made != model_.made.end() && made->second.contains(got),
                    std::string(when) + ": the file holds " + key + "=" + got.value_or("(none)") +
                        ", which is neither what it held (" + value_in(file_, key).value_or("(none)") +
                        ") nor the program's change since");
        }
    }

    static Value value_in(const file::Store& store, const std::string& key) {
        auto found = store.find(key);
        if (found == store.end()) return std::nullopt;
        return found->second;
    }

    Expect expect(const Change& change) const {
        if (change.loose) return Expect::Either;
        if (!change.in_outage) return Expect::Written;
        if (!change.came_back) return Expect::Either;
        if (!*change.came_back) return Expect::Written;  // missing: a new store is made
        return Expect::Either;                           // decided per key below
    }

    // The file after a flush that said all is written, or an ending with nothing in the way.
    void check_settled(const char* when) {
        std::optional<file::Store> holds = on_disk();
        const file::Store now = holds.value_or(file::Store{});
        std::set<std::string> keys;
        for (const auto& [key, value] : now) keys.insert(key);
        for (const auto& [key, value] : file_) keys.insert(key);
        for (const auto& [key, change] : model_.changes) keys.insert(key);
        for (const std::string& key : keys) {
            const Value got = value_in(now, key);
            const Value before = value_in(file_, key);
            auto found = model_.changes.find(key);
            if (found == model_.changes.end()) {
                PROMISE(got == before, std::string(when) + ": " + key + " was " + before.value_or("(none)") +
                                           " and nothing changed it, but the file holds " + got.value_or("(none)"));
                continue;
            }
            const Change& change = found->second;
            Expect e = expect(change);
            if (change.in_outage && change.came_back && *change.came_back && !change.loose) {
                const Value back = value_in(**change.came_back, key);
                if (back == change.value || (change.basis && back == *change.basis)) {
                    e = Expect::Written;
                } else if (change.basis && change.other_during_outage && change.looked) {
                    e = Expect::GivesWay;
                }
            }
            const bool written = got == change.value;
            const std::string what = key + "=" + change.value.value_or("(removed)");
            PROMISE(e != Expect::Written || written || change.written_before,
                    std::string(when) + ": the change " + what + " is not in the file, which holds " +
                        got.value_or("(none)"));
            PROMISE(e != Expect::GivesWay || !written,
                    std::string(when) + ": the change " + what +
                        ", made while the file could not be read, replaced what another process wrote "
                        "meanwhile (" +
                        value_in(**change.came_back, key).value_or("(none)") + ")");
            if (written) {
                model_.seen[key] = change.value;
                model_.unseen.erase(key);
                continue;
            }
            PROMISE(got == before, std::string(when) + ": " + key + " holds " + got.value_or("(none)") +
                                       ", neither the change " + what + " nor what the file held (" +
                                       before.value_or("(none)") + ")");
            // Not written: it gave way, and what it held is kept aside; or the store wrote it, and
            // another process wrote the key since.
            if (change.written_before || change.other_after) {
                // It may have given way all the same, and a change that gave way holds its key for
                // the next one until the run reads it from the file.
                if (change.in_outage) model_.maybe.insert(key);
                continue;
            }
            // A removal that gave way leaves nothing to keep, but holds its key for the next change
            // as any change that gave way does, until the run reads it from the file.
            if (change.value) model_.kept.insert_or_assign(key, *change.value);
            model_.unseen.insert(key);
        }
        model_.changes.clear();
        model_.made.clear();
        file_ = now;
        check_kept(when);
    }

    // The run's changes that gave way are in one copy, its own.
    void check_kept(const char* when) {
        if (model_.kept.empty()) return;
        // The copy holds the latest of each key that had to give way, and may hold others of the
        // run's that gave way where the store could choose.
        std::vector<fs::path> holding;
        for (const auto& [path, holds] : copies_now()) {
            const bool own = !holds.empty() && std::ranges::all_of(holds, [&](const auto& entry) {
                return entry.second.starts_with(tag(run_->id()));
            });
            // A later change of the key that gave way as well replaces it there.
            const bool all = std::ranges::all_of(model_.kept, [&](const auto& entry) {
                const Value held = value_in(holds, entry.first);
                return held && (*held == entry.second || count_of(*held) > count_of(entry.second));
            });
            if (own && all) holding.push_back(path);
        }
        std::string kept;
        for (const auto& [key, value] : model_.kept) kept += key + "=" + value + " ";
        std::string copies;
        for (const auto& [path, holds] : copies_now()) {
            copies += " " + path.filename().string() + ":";
            for (const auto& [key, value] : holds) copies += " " + key + "=" + value;
        }
        PROMISE(holding.size() == 1u, std::string(when) + ": the changes that gave way (" + kept + ") are in " +
                                          std::to_string(holding.size()) + " copies, not in one; the copies:" + copies);
        model_.copy = holding[0];
        Copy& copy = copies_[holding[0]];
        if (copy.owner != run_->id()) copy = Copy{run_->id(), {}, ++copies_made_};
        copy.holds = copies_now()[holding[0]];
    }

    std::map<fs::path, file::Store> copies_now() const {
        std::map<fs::path, file::Store> found;
        const std::string prefix = store_.filename().string() + ".unmerged";
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with(prefix) || name.find(".tmp") != std::string::npos) continue;
            found.emplace(entry.path(), file::parse(test::read_bytes(entry.path())));
        }
        return found;
    }

    // After every step: the user's own files are left alone, a live run's copy is never removed nor
    // taken over, and a copy holds one run's changes only.
    void check_copies() {
        const std::map<fs::path, file::Store> now = copies_now();
        for (const auto& [path, bytes] : foreign_) {
            PROMISE(fs::exists(path) && test::read_bytes(path) == bytes,
                    "the user's file " + path.filename().string() + " was removed or changed");
        }
        for (auto it = copies_.begin(); it != copies_.end();) {
            const fs::path& path = it->first;
            const Copy& copy = it->second;
            const bool live = run_ && run_->alive() && run_->id() == copy.owner;
            auto found = now.find(path);
            const bool same =
                found != now.end() &&
                (live ? std::ranges::all_of(
                            found->second, [&](const auto& entry) { return entry.second.starts_with(tag(copy.owner)); })
                      : found->second == copy.holds);
            if (same) {
                ++it;
                continue;
            }
            const std::string whose = "run " + std::to_string(copy.owner) + "'s copy " + path.filename().string();
            PROMISE(!live, whose + (found == now.end() ? " was removed while the run lives"
                                                       : " was written over while the run lives"));
            // An ended run's copy goes only as the oldest, once enough newer ones are kept; its name
            // is then free.
            const auto newer =
                std::ranges::count_if(copies_, [&](const auto& other) { return other.second.made > copy.made; });
            PROMISE(static_cast<std::size_t>(newer) >= file::kUnmergedCopies - 1,
                    whose + (found == now.end() ? " was removed" : " was written over") +
                        ", though it is one of the newest (" + std::to_string(newer) + " newer)");
            it = copies_.erase(it);
        }
        // The running program's copy, once it is made, is its own.
        if (run_ && run_->alive()) {
            for (const auto& [path, holds] : now) {
                if (copies_.contains(path) || foreign_.contains(path) || holds.empty()) continue;
                if (std::ranges::all_of(holds,
                                        [&](const auto& entry) { return entry.second.starts_with(tag(run_->id())); })) {
                    copies_[path] = Copy{run_->id(), holds, ++copies_made_};
                    model_.copy = path;
                }
            }
        }
    }

    // ---- steps ----

    void set(const std::string& key) {
        // The run first: starting one begins its model afresh, count and all, and each value of a
        // run must be its own.
        const int id = run().id();
        change(key, tag(id) + std::to_string(++model_.count));
    }
    void remove(const std::string& key) { change(key, std::nullopt); }

    void change(const std::string& key, Value value) {
        Run& r = run();
        const std::string answer = value ? r.call(Op::Set, key, *value) : r.call(Op::Remove, key);
        if (!value) looks();
        if (!value) {
            // A removal reads the key first, and one the run sees absent is not made.
            if (outage()) model_.unseen.insert(key);
            if (answer == "f") return;
        }
        PROMISE(answer == "t", "the store refused a change of " + key);
        model_.made[key].insert(value);
        Change made;
        made.value = std::move(value);
        made.in_outage = outage();
        made.looked = outage() && model_.looked;
        // The file reads again, but the store has not looked yet: it may take the change for one of
        // the outage.
        if (!outage() && !model_.looked) made.loose = true;
        if (auto seen = model_.seen.find(key); seen != model_.seen.end()) made.basis = seen->second;
        made.marked = model_.unseen.contains(key);
        made.loose = made.loose || made.marked || model_.maybe.contains(key);
        if (auto earlier = model_.changes.find(key); earlier != model_.changes.end()) {
            // A change made over one not settled: what the earlier one came to is the later's.
            made.in_outage = made.in_outage || earlier->second.in_outage;
            made.loose = made.loose || earlier->second.loose;
            made.marked = made.marked || earlier->second.marked;
            made.looked = made.looked || earlier->second.looked;
            if (earlier->second.in_outage && !outage()) {
                made.came_back = earlier->second.came_back;
                made.looked_since_back = earlier->second.looked_since_back;
            }
            made.other_during_outage = earlier->second.other_during_outage;
            made.ordinary = !earlier->second.in_outage && outage() ? std::optional<Value>(earlier->second.value)
                                                                   : earlier->second.ordinary;
            // A removal reads the key first. With the outage over, the writer may have made the
            // earlier change give way already: the read then answers the file's value, and the
            // removal, made on it, is written. Either read answers true, so the model cannot tell.
            if (!made.value && !outage() && earlier->second.in_outage && earlier->second.came_back &&
                *earlier->second.came_back)
                made.loose = true;
        }
        // Made while the file reads, but over an outage's change: the file's value decides as well.
        if (made.in_outage && !outage() && !made.came_back) made.loose = true;
        model_.changes.insert_or_assign(key, std::move(made));
    }

    void get(const std::string& key) {
        const std::string answer = run().call(Op::Get, key);
        looks();
        RC_ASSERT(answer != "!");
        const Value got = answer[0] == 'v' ? Value(answer.substr(1)) : std::nullopt;
        auto change = model_.changes.find(key);
        if (change != model_.changes.end() && got == change->second.value) {
            // The run's own change, or the file's entry it wrote: the store may have marked it.
            if (outage()) model_.maybe.insert(key);
            return;
        }
        if (outage()) {
            // Read while the file could not be: a change the run makes from it gives way to what
            // the file holds once it reads again, unless the run reads it there first.
            model_.unseen.insert(key);
        } else {
            model_.unseen.erase(key);
            model_.maybe.erase(key);
            if (change != model_.changes.end()) change->second.loose = true;  // the run may have seen the file's
        }
        model_.seen[key] = got;
    }

    void flush() {
        const std::string answer = run().call(Op::Flush);
        // While another process holds the lock the writer waits for it, and reads nothing.
        if (lock_fd_ < 0) looks();
        RC_ASSERT(answer == "t" || answer == "f");
        if (answer == "t") {
            PROMISE(!outage() ||
                        std::ranges::none_of(model_.changes,
                                             [](const auto& c) { return c.second.in_outage && !c.second.came_back; }),
                    "a flush said every change is in the file while the file could not be read");
            if (place_ == Place::Plain) check_settled("after a flush that said all is written");
        } else if (place_ == Place::Plain) {
            check_safe(on_disk(), "after a flush");
        }
    }

    void take_away(bool fifo) {
        if (place_ != Place::Plain) return;
        const int fd = take_lock();
        std::optional<file::Store> holds = on_disk();
        check_safe(holds, "as the file was moved away");
        if (holds) fs::rename(store_, away_);
        // What the file held as it went is the file's: whatever becomes of it now is the user's doing.
        for (auto& [changed, change] : model_.changes) {
            if (holds && value_in(*holds, changed) == change.value) change.written_before = true;
        }
        away_holds_ = holds;
        file_ = holds.value_or(file::Store{});
        if (fifo) {
            RC_ASSERT(::mkfifo(store_.c_str(), 0600) == 0);
        } else {
            fs::create_directory(store_);
        }
        place_ = fifo ? Place::Fifo : Place::Folder;
        model_.looked = false;
        let_go(fd);
    }

    // The run reads the file (or its writer tries to write it, for a flush): the store then knows
    // whether it can.
    void looks() {
        model_.looked = true;
        if (!outage()) {
            for (auto& [key, change] : model_.changes) {
                if (change.came_back) change.looked_since_back = true;
            }
            return;
        }
        for (auto& [key, change] : model_.changes) {
            if (change.in_outage && !change.came_back) change.looked = true;
        }
    }

    void came_back() {
        model_.looked = false;
        std::optional<file::Store> holds = on_disk();
        for (auto& [key, change] : model_.changes) {
            if (change.in_outage && !change.came_back) change.came_back = holds;
        }
    }

    void put_back(int variant, const std::string& key) {
        if (place_ == Place::Plain) return;
        const int fd = take_lock();
        const bool was_outage = outage();
        if (variant == 2 || !away_holds_) {
            // The file came back from an earlier outage, and the store did not look at it before
            // this one: to the store, the file went from unreadable to gone, which it makes anew
            // with the outage's changes, whatever the file held in between.
            for (auto& [changed, change] : model_.changes) {
                if (change.in_outage && change.came_back && *change.came_back && !change.looked_since_back)
                    change.loose = true;
            }
            fs::remove_all(store_);
            file_.clear();
            // The file that could not be read is gone with it.
            if (model_.read_fault && run_ && run_->alive()) {
                model_.read_fault = false;
                RC_ASSERT(run_->call(Op::ReadFault, {}, "off") == "t");
            }
        } else {
            file::Store holds = *away_holds_;
            if (variant == 1) {
                holds.insert_or_assign(key, "x." + key + std::to_string(++others_));
                other_changed(key, *away_holds_);
            }
            test::write_bytes(away_, file::serialize(holds));
            test::put_in_place(away_, store_);
            file_ = holds;
        }
        away_holds_.reset();
        place_ = Place::Plain;
        if (was_outage && !outage()) came_back();
        let_go(fd);
    }

    // The file's mode taken away, or given back: it goes with the file, so only a file there has it.
    void read_fault() {
        if (!model_.read_fault && (place_ != Place::Plain || !on_disk())) return;
        Run& r = run();
        const bool was_outage = outage();
        model_.read_fault = !model_.read_fault;
        if (model_.read_fault) model_.looked = false;
        RC_ASSERT(r.call(Op::ReadFault, {}, model_.read_fault ? "on" : "off") == "t");
        if (was_outage && !outage()) came_back();
    }

    void save_fault(const std::string& kind) {
        Run& r = run();
        model_.save_fault = model_.save_fault == kind ? "none" : kind;
        RC_ASSERT(r.call(Op::SaveFault, {}, model_.save_fault) == "t");
    }

    void hold_lock() {
        if (lock_fd_ >= 0) {
            let_go(std::exchange(lock_fd_, -1));
            return;
        }
        lock_fd_ = take_lock();
    }

    void other_writes(const std::string& key) {
        if (place_ != Place::Plain) return;
        const int fd = take_lock();
        std::optional<file::Store> holds = on_disk();
        check_safe(holds, "as another process wrote");
        file::Store next = holds.value_or(file::Store{});
        next.insert_or_assign(key, "x." + key + std::to_string(++others_));
        test::replace_bytes(store_, file::serialize(next));
        // What the run wrote before is the file's from now on.
        for (auto& [changed, change] : model_.changes) {
            if (value_in(holds.value_or(file::Store{}), changed) == change.value) change.written_before = true;
            // The store gone, and made anew here: the run's store may meet this file before it finds
            // the old one gone, whether it came back from the outage gone or went after it came back
            // readable, and to it this is the file come back without the change's key, which its
            // outage's change may give way to.
            if (!holds && change.in_outage) change.loose = true;
        }
        file_ = next;
        other_changed(key, holds.value_or(file::Store{}));
        let_go(fd);
    }

    // Another run met the file unreadable, read `key` there and saved over it; the file, read again,
    // holds something else: its change gives way, kept in a copy of its own. (Should this run's
    // writer have removed the key meanwhile, the other's change is written instead.)
    void other_gives_way(const std::string& key) {
        if (place_ != Place::Plain || lock_fd_ >= 0) return;
        if (std::optional<file::Store> holds = on_disk(); !holds || !holds->contains(key)) return;
        const int id = next_run_++;
        const std::string value = tag(id) + "1";
        const std::map<fs::path, file::Store> before = copies_now();
        test::Ending ending = test::run_child([&] {
            ::alarm(30);
            file::set_read_fault(EACCES);
            (void)qel_part_preferences::get(key);
            if (!qel_part_preferences::set(key, value)) return 1;
            file::set_read_fault(0);
            int outcome = 2;
            (void)test::wait_for([&] {
                if (qel_part_preferences::flush())
                    outcome = 3;
                else if (qel_part_preferences::get(key) != value)
                    outcome = 0;
                return outcome != 2;
            });
            return outcome;
        });
        PROMISE(!ending.signalled && (ending.code == 0 || ending.code == 3),
                "another run's change neither gave way nor was written");
        {
            const int fd = take_lock();
            std::optional<file::Store> holds = on_disk();
            if (holds) {
                file::Store expected = file_;
                if (ending.code == 3) expected.insert_or_assign(key, value);
                std::swap(file_, expected);
                check_safe(holds, "after another run wrote");
                file_ = *holds;
            }
            let_go(fd);
        }
        if (ending.code == 3) {
            // Written only where the file held none of the key: this run's writer had removed it.
            other_changed(key, file::Store{});
            return;
        }
        std::optional<fs::path> made;
        for (const auto& [path, holds] : copies_now()) {
            auto was = before.find(path);
            if (holds == file::Store{{key, value}} && (was == before.end() || was->second != holds)) made = path;
        }
        PROMISE(made.has_value(), "another run's change that gave way is in no copy of its own");
        if (auto taken = copies_.find(*made); taken != copies_.end() && run_ && run_->alive()) {
            PROMISE(taken->second.owner != run_->id(), "run " + std::to_string(id) + " kept its change as " +
                                                           made->filename().string() + ", the copy of run " +
                                                           std::to_string(taken->second.owner) + ", which runs");
        }
        copies_[*made] = Copy{id, {{key, value}}, ++copies_made_};
    }

    void foreign(const std::string& suffix) {
        fs::path path = store_;
        path += suffix;
        if (fs::exists(path)) return;
        test::write_bytes(path, "mine=1\n");
        // Long before any copy of the store's.
        struct utimbuf old {
            1'000'000'000, 1'000'000'000
        };
        ::utime(path.c_str(), &old);
        foreign_[path] = "mine=1\n";
    }

    void kill() {
        if (!run_ || !run_->alive()) return;
        run_->kill();
        std::optional<file::Store> holds;
        if (place_ == Place::Plain) {
            holds = on_disk();
            check_safe(holds, "after the program was killed");
            file_ = holds.value_or(file::Store{});
        }
        forget_run();
    }

    void end() {
        if (!run_ || !run_->alive()) return;
        const bool held = lock_fd_ >= 0;
        const bool settled = !in_the_way() || (held && !outage() && model_.save_fault == "none");
        const char* when = "after the program ended with nothing in the way";
        if (held) {
            // Sent first, then the lock let go: the ending waits for it.
            std::thread ender([&] { (void)run_->end(); });
            hold_lock();
            ender.join();
            when = "after the program ended as another process let go of the lock";
        } else {
            (void)run_->end();
        }
        if (settled) {
            check_settled(when);
        } else if (place_ == Place::Plain) {
            std::optional<file::Store> holds = on_disk();
            check_safe(holds, "after the program ended");
            file_ = holds.value_or(file::Store{});
        }
        forget_run();
    }

    void forget_run() {
        if (model_.copy) copies_[*model_.copy].holds = copies_now()[*model_.copy];
        run_.reset();
        model_ = RunModel{};
    }

    test::ScopedEnv env_;
    fs::path dir_;
    fs::path store_;
    fs::path away_;
    fs::path lock_path_;
    Place place_ = Place::Plain;
    std::optional<file::Store> away_holds_;
    file::Store file_;  // what the file held when the test last knew it
    int lock_fd_ = -1;
    std::optional<Run> run_;
    int next_run_ = 1;
    int others_ = 0;
    RunModel model_;
    std::map<fs::path, Copy> copies_;
    int copies_made_ = 0;
    std::map<fs::path, std::string> foreign_;
};

}  // namespace
}  // namespace qel_part_preferences::model

namespace rc {

template <>
struct Arbitrary<qel_part_preferences::model::Step> {
    static Gen<qel_part_preferences::model::Step> arbitrary() {
        using qel_part_preferences::model::Kind;
        using qel_part_preferences::model::Step;
        // The changes and reads a game makes most; faults and other processes now and then.
        const Gen<Kind> kind = gen::weightedElement<Kind>({{10, Kind::Set},
                                                           {2, Kind::Remove},
                                                           {6, Kind::Get},
                                                           {6, Kind::Flush},
                                                           {2, Kind::Folder},
                                                           {1, Kind::Fifo},
                                                           {3, Kind::PutBack},
                                                           {3, Kind::ReadFault},
                                                           {1, Kind::DiskFull},
                                                           {1, Kind::ReadOnly},
                                                           {1, Kind::LockHeld},
                                                           {3, Kind::OtherWrites},
                                                           {3, Kind::OtherGivesWay},
                                                           {1, Kind::Foreign},
                                                           {1, Kind::Kill},
                                                           {2, Kind::End}});
        // A store removed and not put back costs a sequence that ends soon after the ending's wait
        // for it to come back (a second): rare here, and a case of its own below.
        const Gen<int> variant = gen::weightedElement<int>({{5, 0}, {4, 1}, {1, 2}});
        return gen::build<Step>(gen::set(&Step::kind, kind), gen::set(&Step::key, gen::inRange(0, 3)),
                                gen::set(&Step::variant, variant));
    }
};

}  // namespace rc

namespace qel_part_preferences::model {
namespace {

void run_sequence(const std::vector<Step>& steps) {
    const bool first = first_broken().empty();
    try {
        StoreModel store;
        for (const Step& step : steps) store.step(step);
        store.finish();
    } catch (const rc::detail::CaseResult&) {
        if (first) {
            std::ostringstream shown;
            rc::show(steps, shown);
            first_broken() += "\nin " + shown.str();
        }
        throw;
    }
}

// A sequence the random test found, taken again as it stands.
void replay(const std::vector<Step>& steps) {
    try {
        run_sequence(steps);
    } catch (const rc::detail::CaseResult& failure) {
        std::ostringstream shown;
        rc::show(steps, shown);
        FAIL() << shown.str() << "\n" << failure.description;
    }
}

// The random sequences run in four parts, side by side where the tests run in parallel, each with a
// seed of its own. RC_PARAMS sets the count and the seed (max_success=N, seed=S), or reproduces
// a failure (reproduce=...).
class StoreModelRandom : public ::testing::TestWithParam<int> {};

// Each part's count of sequences. Under the thread sanitizer every fork of a run costs about a
// second (50 sequences took 73 s): there the sequences check the writer's threads against the
// callers' and a few dozen do, while the other builds try thousands.
#if defined(__SANITIZE_THREAD__)
constexpr int kSequences = 12;
#else
constexpr int kSequences = 500;
#endif

TEST_P(StoreModelRandom, SequencesKeepThePromise) {
    rc::detail::TestMetadata metadata;
    metadata.id = "StoreModelRandom/SequencesKeepThePromise/" + std::to_string(GetParam());
    metadata.description = "random sequences keep the promise";
    const char* set = std::getenv("RC_PARAMS");
    const std::string_view asked = set != nullptr ? set : "";
    const rc::detail::Property property = rc::detail::toProperty(run_sequence);
    first_broken().clear();
    rc::detail::TestParams params = rc::detail::configuration().testParams;
    params.seed += static_cast<std::uint64_t>(GetParam());
    if (asked.find("max_success") == std::string_view::npos) params.maxSuccess = kSequences;
    if (asked.find("max_size") == std::string_view::npos) params.maxSize = 40;
    const rc::detail::TestResult result = asked.find("reproduce") != std::string_view::npos
                                              ? rc::detail::checkProperty(property, metadata)
                                              : rc::detail::checkProperty(property, metadata, params);
    if (!result.template is<rc::detail::SuccessResult>()) {
        std::ostringstream message;
        rc::detail::printResultMessage(result, message);
        FAIL() << "seed " << params.seed << "\n" << message.str() << "\nthe first promise broken: " << first_broken();
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, StoreModelRandom, ::testing::Range(0, 4));

// The sequences below are ones the random test found, shrunk; each is kept as it stands.

// The store put back as nothing (its folder removed) and the program ends at once: the change made
// while it was a folder is written to a new store.
TEST(StoreModel, AChangeMadeWhileTheStoreWasAFolderIsWrittenWhenItIsRemoved) {
    replay({{Kind::Folder}, {Kind::Set, 0}, {Kind::Flush}, {Kind::PutBack, 0, 2}});
}

// A key read before the file became unreadable, changed during the outage, and changed by another
// process meanwhile: the change gives way to the other's, and is kept aside.
TEST(StoreModel, AChangeToAKeyReadBeforeTheOutageGivesWayToAnotherProcesssChange) {
    replay({{Kind::Get, 0}, {Kind::Folder}, {Kind::Set, 0}, {Kind::Flush}, {Kind::PutBack, 0, 1}});
}

// Another program's file named like a copy, older than every copy: pruning never removes it.
TEST(StoreModel, PruningTheCopiesLeavesTheUsersFilesAlone) {
    replay({{Kind::OtherGivesWay, 0},
            {Kind::Foreign, 0, 0},
            {Kind::OtherGivesWay, 0},
            {Kind::OtherGivesWay, 0},
            {Kind::OtherGivesWay, 0},
            {Kind::OtherGivesWay, 0}});
    replay({{Kind::Foreign, 0, 1},
            {Kind::OtherGivesWay, 0},
            {Kind::OtherGivesWay, 0},
            {Kind::OtherGivesWay, 0},
            {Kind::OtherGivesWay, 0},
            {Kind::OtherGivesWay, 0}});
}

// A run keeps a change aside, five later runs keep theirs: the running one's copy is neither pruned
// nor taken over, and the later runs' copies hold their own changes.
TEST(StoreModel, ARunsCopyIsItsOwnWhileItRuns) {
    replay({{Kind::ReadFault},
            {Kind::Get, 0},
            {Kind::Set, 0},
            {Kind::ReadFault},
            {Kind::Flush},
            {Kind::OtherGivesWay, 0},
            {Kind::OtherGivesWay, 0},
            {Kind::OtherGivesWay, 0},
            {Kind::OtherGivesWay, 0},
            {Kind::OtherGivesWay, 0},
            {Kind::Set, 0},
            {Kind::Flush}});
}

// A change made while the writer waits for another process's lock, then one made as the file cannot
// be read, and another process's write meanwhile. The writer, once the lock is free and the file
// reads again, may write the first change over the other's: the outage's change is then made on
// what the file holds, this run's own write, and is written.
TEST(StoreModel, AnOutagesChangeIsWrittenOnTheRunsOwnEarlierChange) {
    replay({{Kind::Get, 1},
            {Kind::LockHeld},
            {Kind::Set, 1},
            {Kind::ReadFault},
            {Kind::Set, 1},
            {Kind::OtherWrites, 1},
            {Kind::Get, 0}});
}

// An outage's change that gave way once the file came back, then a removal of the key: the removal
// reads the file's value, is made on it, and is written.
TEST(StoreModel, ARemovalAfterAChangeGaveWayIsMadeOnTheFilesValue) {
    replay({{Kind::Get, 0},
            {Kind::Fifo},
            {Kind::Set, 0},
            {Kind::Flush},
            {Kind::PutBack, 0, 1},
            {Kind::Flush},
            {Kind::Remove, 0}});
}

// A removal made once the file came back, before the store looked, over an outage's change: it gives
// way to the value put back, and holds the key as a change that gave way does, so the next change,
// made without a read, may give way too.
TEST(StoreModel, AChangeAfterARemovalGaveWayIsHeldLikeIt) {
    replay({{Kind::Get, 1},
            {Kind::Folder},
            {Kind::Set, 1},
            {Kind::Set, 0},
            {Kind::PutBack, 1, 1},
            {Kind::Remove, 1},
            {Kind::ReadFault},
            {Kind::Flush},
            {Kind::ReadFault},
            {Kind::Flush},
            {Kind::Set, 1}});
}

// The file comes back from a read fault holding another process's write, a folder takes its place
// before the store looks, and the store is then removed: the store never saw the file between, and
// makes it anew with the outage's change.
TEST(StoreModel, AStoreRemovedBeforeTheStoreLookedAgainIsMadeAnewWithTheChange) {
    replay({{Kind::Remove, 1},
            {Kind::ReadFault},
            {Kind::Flush},
            {Kind::Set, 1},
            {Kind::OtherWrites, 1},
            {Kind::ReadFault},
            {Kind::Folder},
            {Kind::PutBack, 0, 2}});
}

}  // namespace
}  // namespace qel_part_preferences::model
