#pragma once
// The preference store: one UTF-8 file of escaped key=value lines in byte-wise key order, holding
// every saved game, setting and record of the app. Every operation reads the whole file, every change
// rewrites it through a fresh temporary sibling that reaches the disk before it is renamed over the
// store. One process-wide lock serialises all calls, and every change also holds an advisory lock on
// "<store>.lock", so that two processes writing the same store never make a change on an outdated
// copy.
//
// Nothing is lost to a store that cannot be read or written. A change the file did not take (a full
// disk, a read-only folder, a store that cannot be read) is logged with its cause and kept in memory:
// reads answer it, and every later change writes it again with its own. A store that cannot be read
// (not a regular file, larger than the cap, no permission) is never written over. A line that is not
// UTF-8 is left out alone; before the first rewrite drops it, the whole file is kept aside as
// "<store>.corrupt" (or the first free "<store>.corrupt.N").

#include "qel_part_preferences/backend.hpp"

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qel_part_preferences {

// The value stored under `key`, or none.
std::optional<std::string> get(std::string_view key);
// Stores `value` under `key` and rewrites the file; true when the rewrite succeeded.
bool set(std::string_view key, std::string_view value);
// Deletes `key` and rewrites the file; false without writing when the key is absent.
bool remove(std::string_view key);
bool contains(std::string_view key);
// Whether a change of `key` waits in memory because the file did not take it: reads answer the
// change, but until a later write succeeds the file still holds what it held before.
bool is_unsaved(std::string_view key);

namespace file {

// std::string orders by unsigned bytes, which is the file's key order.
using Store = std::map<std::string, std::string, std::less<>>;

std::optional<std::string> get(std::string_view key);
bool set(std::string_view key, std::string_view value);
bool remove(std::string_view key);
bool contains(std::string_view key);
bool is_unsaved(std::string_view key);

// The largest store file that is read. Every store this program writes is far smaller, so a larger
// file is treated as unreadable and never replaced; a change that would grow the store past it is
// refused and not kept.
inline constexpr std::size_t kMaxStoreBytes = std::size_t{64} << 20;

// "<QEL_PREFS_DIR>/<app id>.store", else "<config dir>/preferences.store"; recomputed every call.
std::optional<std::filesystem::path> store_path();
// The entries as this process sees them: the file's readable entries with the changes it did not
// take laid over them (only those when the file is missing or cannot be read).
Store load();
// Rewrites the whole file from `store`; true when the new file is in place. A store that cannot be
// read is not replaced, and one with lines that are not UTF-8 is kept aside first.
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
