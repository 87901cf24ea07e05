#pragma once
// The preference store: one UTF-8 file of escaped key=value lines in byte-wise key order, holding
// every saved game, setting and record of the app. Reads are answered from memory: the file's entries
// as this process last read or wrote them (read again only when the file is another version), with
// the changes the file has not taken yet laid over them. A change is answered at once and written by
// the store's own writer thread, so no change waits on the disk (a read checks the file's version
// with a stat, and reads it again only when it is another one): the changes made meanwhile are
// gathered, in order, the latest value of a key winning, and each write goes through a fresh
// temporary sibling that reaches the disk before it is renamed over the store, so the file is always
// a whole earlier or later state. Every write also holds an advisory lock on "<store>.lock", so that
// two processes writing the same store never make a change on an outdated copy. A child forked from
// the process starts with none of its changes and never holds its lock. `flush` waits for the
// writer, as a game's screen closes, but never for another process holding the lock: the writer
// tries again until it is free. `flush_for_exit`, which the app calls as it ends and which runs at
// exit(), waits a few seconds at most for the lock, and longer for a write under way.
//
// What the store promises, whatever the file goes through (a folder, a FIFO or no permission in its
// place, a full disk, a read-only folder, another process's lock, a put-back, a kill):
// - What a caller is told is written is in the file after any ending of the program, a kill
//   included; a change not yet written is written by the writer on its own, within seconds of the
//   fault's end (the wait doubles while it lasts, up to 2 s), with every later change, and as the
//   program ends, which waits for it within its few seconds.
// - A change made on what the file held while it could not be read gives way to what the file
//   holds once it reads again, whole: a change read during an outage, and one held through it, is
//   written only where the file still holds what this process last knew of the key (or the
//   change's own value). One that gives way is kept aside in this run's copy, logged and reported
//   as not written; reads then answer the file's value. A store gone for good is made anew with the
//   changes, after a moment for the file to come back. A game's save that does not read, copied
//   aside while the file cannot be read, is such a change too, written with the fresh game's saves.
// - Nothing older is lost: a store that cannot be read (not a regular file, larger than the cap, no
//   permission) is never written over, nor taken for an empty one; reads answer its entries as
//   last read, if ever. A file put back is read and the changes laid over it. A line that is not
//   UTF-8 is left out alone, the whole file kept aside first as "<store>.corrupt" (or the first free
//   "<store>.corrupt.N").
// - A copy belongs to the run that made it: "<store>.unmerged" or the first free "<store>.unmerged.N",
//   one a run, holding the latest change of each key that gave way, locked for the run's life so
//   that no other run prunes it or takes its name; only copies of runs that ended, under those
//   names, are pruned, to `kUnmergedCopies`. A change that cannot be kept aside waits in memory
//   alone, and the other changes are written.

#include "qel_part_preferences/backend.hpp"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel_part_preferences {

// The value stored under `key`, or none.
std::optional<std::string> get(std::string_view key);
// Stores `value` under `key` for the writer to write; false when it cannot be stored at all (no
// folder for the store, a key or value that is not UTF-8 or that the file could not hold).
bool set(std::string_view key, std::string_view value);
// A value made only when it is first needed: the text, or none when it cannot be made (the maker
// reports why itself). It runs once, on the writer thread or on the thread of a read that comes
// first, never under the store's lock; it reads nothing but what it holds. A maker that throws
// costs only its own change, which is dropped, logged with its key and reported as not written.
using MadeValue = std::function<std::optional<std::string>()>;
// Stores under `key` the value `make` gives, made by the writer as it writes, so that a value that
// is costly to make (a large document to convert) costs its caller nothing. A read of the key (get,
// contains, remove, rename_key) answers it: made there when the writer has not begun to make it,
// else awaited from the writer, so that it is made once; a read never waits for another key's
// value. A value that cannot be made, or could not be stored (not UTF-8, past the cap), is dropped
// with its cause logged, and the key keeps what it held before; the change is reported as not
// written unless the maker itself gave none. False when nothing can be stored (no folder for the
// store, a key that is not UTF-8).
bool set_later(std::string_view key, MadeValue make);
// Deletes `key` for the writer to write; false without writing when the key is absent.
bool remove(std::string_view key);
// Moves the value of `from` to `to`, replacing what `to` held, as one change: the file takes both
// the new entry and the removal or neither, so the value is never in neither place, and a move
// answered true is never undone. False without writing when `from` is absent, nothing can be
// stored, or either key was read while the file could not be read and the file does not read now,
// or holds another value than that read answered.
bool rename_key(std::string_view from, std::string_view to);
bool contains(std::string_view key);
// Whether a change of `key` waits in memory because the file refused it: reads answer the change,
// but until a later write succeeds the file still holds what it held before. (A change the writer
// has not reached yet is not counted: `flush` waits for it.)
bool is_unsaved(std::string_view key);
// Waits until the writer has written every change made so far; true when the store file holds them
// all. A change the file refused waits in memory for the writer to try it again (false); one
// dropped for good (it gave way to what the file holds, the store would grow past its cap, its
// value could not be made) is logged and answered false by the flush that waited for it. While
// another process holds the store's lock it does not wait (false): the writer takes the lock once
// it is free and writes them then.
bool flush();
// For the program's end (its quit, a signal that ends it, exit()): tries once more what the file
// refused and waits for the writer as `flush` does, also while another process holds the lock, but
// for `file::kExitWait` at most, counted from the first call; a write that holds the lock when that
// runs out is waited for until `file::kExitWriteWait`. From then on every flush waits no longer
// than that either. The keys left
// unwritten, if any, are logged with the reason (the file refuses them, another process holds the
// store's lock). True when the store file holds every change.
bool flush_for_exit();

namespace file {

// std::string orders by unsigned bytes, which is the file's key order.
using Store = std::map<std::string, std::string, std::less<>>;

std::optional<std::string> get(std::string_view key);
bool set(std::string_view key, std::string_view value);
bool set_later(std::string_view key, MadeValue make);
bool remove(std::string_view key);
bool rename_key(std::string_view from, std::string_view to);
bool contains(std::string_view key);
bool is_unsaved(std::string_view key);
bool flush();
bool flush_for_exit();

// How long the program's end waits for the store's writer at most: to take the lock (which another
// process may hold), and to finish a write that holds it, within the time a desktop gives a
// program to end.
inline constexpr std::chrono::seconds kExitWait{3};
inline constexpr std::chrono::seconds kExitWriteWait{20};

// Told on the writer thread after each write of changes: the keys whose changes the file took, and
// those it did not (refused for the first time, given way to the file, dropped for good; a change
// the file keeps refusing is not told again at each try). One per process; an empty function
// removes it. Answers the one it replaces.
using WriteReport = std::function<void(std::vector<std::string> keys, bool written)>;
WriteReport set_write_report(WriteReport report);

// The largest store file that is read. Every store this program writes is far smaller, so a larger
// file is treated as unreadable and never replaced. A change that would grow the store past it is
// refused and not kept, while the other changes written with it are written.
inline constexpr std::size_t kMaxStoreBytes = std::size_t{64} << 20;

// How many copies of the changes that gave way to the file ("<store>.unmerged", "<store>.unmerged.N")
// are kept beside the store: one a run at most. The newest are the ones worth recovering (the
// player's last few sessions through a long outage); older ones of runs that ended are removed as
// a new one is kept, never a live run's, so that the copies neither pile up nor, with every name
// taken, leave a change with nowhere to go.
inline constexpr std::size_t kUnmergedCopies = 5;

// "<QEL_PREFS_DIR>/<app id>.store", else "<config dir>/preferences.store"; recomputed every call.
std::optional<std::filesystem::path> store_path();
// The entries as this process sees them: the file's readable entries with the changes it did not
// take laid over them (only those when the file is missing, or has never been read and cannot be).
Store load();
// Rewrites the whole file from `store`, and waits for it (for as long as another process holds the
// lock): true when the new file is in place. It replaces the changes made before it that are not in
// the file yet (they are not written), and is written before the changes made after it. A store
// that cannot be read is not replaced, and one with lines that are not UTF-8 is kept aside first.
bool save(const Store& store);

std::string escape(std::string_view text);
std::string unescape(std::string_view text);

// Parses the file's bytes (already known to be UTF-8).
Store parse(std::string_view text);
// Parses the file's bytes, leaving out each line that is not UTF-8; `left_out` counts them.
Store parse(std::string_view text, std::size_t& left_out);
// The file's bytes for `store`.
std::string serialize(const Store& store);

// The `PreferenceBackend` over the store file; it holds no data.
class FileStore final : public PreferenceBackend {
public:
    std::optional<std::string> get(std::string_view key) override;
    bool set(std::string_view key, std::string_view value) override;
    bool remove(std::string_view key) override;
};

}  // namespace file
}  // namespace qel_part_preferences
