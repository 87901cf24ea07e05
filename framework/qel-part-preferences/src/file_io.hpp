#pragma once
// The store file's I/O: reading it whole, replacing it in one step, keeping a damaged copy aside and
// the lock that every writer shares. Each failure comes back as a text naming the failing step and
// its errno, for the log.

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <sys/types.h>

#include "qel/posix_io.hpp"
#include "qel_part_preferences/file.hpp"

namespace qel_part_preferences::file::io {

enum class Condition {
    NoPath,
    Missing,
    Read,
    // Read, but some lines are not UTF-8: they are left out of the entries.
    Damaged,
    // The file exists but could not be read (permission, not a regular file, past the cap, an I/O
    // error): its entries are unknown.
    Unreadable,
};

struct Loaded {
    Condition condition = Condition::NoPath;
    std::optional<std::filesystem::path> path;
    Store store;
    // Damaged: how many lines were left out, and the whole file, so that it can be kept aside.
    std::size_t left_out = 0;
    std::string bytes;
    // Unreadable: why.
    std::string cause;
};

Loaded read_store(std::optional<std::filesystem::path> path);
// Whether reading the store is made to fail (`set_read_fault`): as a file whose permission was
// taken away, which changes its version, it is then read again rather than known by its version.
bool read_fault_set();

// Why a step failed, for the log: the step and the strerror of its call.
using Failure = std::string;

// The exclusive lock on "<store>.lock", held until destroyed. Its descriptor is closed in a child
// forked meanwhile, so that the lock is never held on by a child that lives on.
class WriterLock {
public:
    explicit WriterLock(int fd) : fd_(fd) {}
    WriterLock(WriterLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    WriterLock& operator=(WriterLock&&) = delete;
    ~WriterLock();

private:
    int fd_;
};

// Takes the lock, trying again while another process holds it: for as long as that takes when
// `patient` (the writer thread), else not at all; either way no longer than the ending allows.
// `held_elsewhere` is told once, before the first wait.
std::expected<WriterLock, Failure> lock_for_writing(const std::filesystem::path& path, bool patient,
                                                    const std::function<void()>& held_elsewhere);
// From now on a writer waiting for the lock gives up at `when`: the program is ending. The clock's
// epoch takes that back.
void give_up_locking_at(std::chrono::steady_clock::time_point when);
// Whether a writer is waiting for the lock, which another process holds, or last gave up on it.
bool waiting_for_lock();

// Which file a write made: its device and inode, whatever name it has since.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
};

// Why a replacement did not happen; `appeared` when the store was to be made anew and a file came
// to its path meanwhile, which was left in place.
struct NotReplaced {
    Failure cause;
    bool appeared = false;
};

// Replaces the file with `bytes` through a temporary sibling that reaches the disk first. With
// `only_if_absent` (the store was found missing) a file that has come to the path since is never
// replaced. Gives the file written.
std::expected<FileId, NotReplaced> replace_file(const std::filesystem::path& path, std::string_view bytes,
                                                bool only_if_absent);

// Keeps `bytes` beside the store under "<store><suffix>", or the first free "<store><suffix>.N"; an
// earlier copy is never replaced. Gives the name used.
std::expected<std::filesystem::path, Failure> keep_aside(const std::filesystem::path& path, std::string_view bytes,
                                                         std::string_view suffix);

// A copy this run keeps beside the store, and the lock it holds on that copy for as long as the run
// lives: every other run sees from the lock that the copy is still someone's, and never prunes it,
// so its name is never free for another. The lock goes with the process, however it ends, and is
// never held on by a child forked meanwhile.
class OwnedCopy {
public:
    OwnedCopy(std::filesystem::path name, int fd) : name_(std::move(name)), fd_(fd) {}
    OwnedCopy(const OwnedCopy&) = delete;
    OwnedCopy& operator=(const OwnedCopy&) = delete;
    ~OwnedCopy();

    const std::filesystem::path& name() const { return name_; }
    // Whether the file under the name is still this copy (nothing removed or replaced it).
    bool still_named() const;
    // In a forked child, whose descriptor of the lock is closed already: nothing left to release.
    void forget() { fd_ = -1; }

private:
    friend std::expected<void, Failure> replace_owned(const std::filesystem::path&, OwnedCopy&, std::string_view);
    std::filesystem::path name_;
    int fd_;
};

// Keeps `bytes` beside the store as a copy of this run's, under "<store><suffix>" or the first free
// "<store><suffix>.N" (N from 1 to 999); an earlier copy is never replaced.
std::expected<std::unique_ptr<OwnedCopy>, Failure> keep_owned(const std::filesystem::path& path, std::string_view bytes,
                                                              std::string_view suffix);
// Replaces the copy's contents with `bytes`, in one step, keeping its name and its lock; fails,
// leaving everything as it was, when the name no longer holds this copy.
std::expected<void, Failure> replace_owned(const std::filesystem::path& path, OwnedCopy& copy, std::string_view bytes);
// Removes the oldest (by modification time) of the copies the store made beside it under
// "<store><suffix>" and "<store><suffix>.N", so that at most `keep` are left; never one whose run
// still lives, nor a file under any other name.
void remove_oldest_copies(const std::filesystem::path& path, std::string_view suffix, std::size_t keep);

}  // namespace qel_part_preferences::file::io
