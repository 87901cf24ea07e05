#include "qel_part_preferences/typed.hpp"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "qel/log.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_reactive/poster.hpp"

namespace qel_part_preferences {

std::optional<bool> Codec<bool>::decode(std::string_view text) {
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    return std::nullopt;
}

namespace typed {

namespace {

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

struct Entry {
    std::any signal;
    std::function<void()> take_stored;
};

struct ThreadState {
    std::shared_ptr<PreferenceBackend> backend;
    std::unordered_map<std::string, Entry, StringHash, std::equal_to<>> registry;
    std::optional<qel_reactive::Signal<std::vector<std::string>>> unsaved;
};

ThreadState& state() {
    thread_local ThreadState thread_state;
    return thread_state;
}

// The store file answers a change at once and writes it later on its writer thread: the outcome of
// each write comes back to the UI thread, where it keeps the unsaved keys up to date and a refused
// write is logged as the answer of a set would have been. A change the file neither took nor keeps
// to write again was dropped for good: the preference then shows what the store holds.
void report_file_writes() {
    file::set_write_report([](std::vector<std::string> keys, bool written) {
        if (!qel_reactive::main_poster_installed()) return;
        qel_reactive::post_main([keys = std::move(keys), written] {
            for (const std::string& key : keys) {
                auto found = state().registry.find(key);
                if (found == state().registry.end()) continue;
                report_write(key, written);
                if (!written && !file::is_unsaved(key) && found->second.take_stored) found->second.take_stored();
            }
        });
    });
}

file::FileStore& file_store() {
    static file::FileStore store;
    static std::once_flag reporting;
    std::call_once(reporting, report_file_writes);
    return store;
}

}  // namespace

namespace detail {

PreferenceBackend& backend() {
    ThreadState& s = state();
    if (s.backend) return *s.backend;
    return file_store();
}

std::any* registry_entry(std::string_view key) {
    ThreadState& s = state();
    auto found = s.registry.find(key);
    return found == s.registry.end() ? nullptr : &found->second.signal;
}

void register_signal(std::string_view key, std::any signal, std::function<void()> take_stored) {
    state().registry.insert_or_assign(std::string(key), Entry{std::move(signal), std::move(take_stored)});
}

}  // namespace detail

void set_backend(std::shared_ptr<PreferenceBackend> backend) { state().backend = std::move(backend); }

std::string encode_bool(bool value) { return Codec<bool>::encode(value); }

qel_reactive::Signal<std::vector<std::string>> unsaved_keys() {
    ThreadState& s = state();
    if (!s.unsaved) {
        qel_reactive::OwnerKey owner = qel_reactive::create_root_owner();
        s.unsaved = qel_reactive::with_owner(
            owner, [] { return qel_reactive::Signal<std::vector<std::string>>(std::vector<std::string>{}); });
    }
    return *s.unsaved;
}

bool reset(std::string_view key) {
    PreferenceBackend& store = detail::backend();
    bool present = store.get(key).has_value();
    bool removed = store.remove(key);
    // The store file answers a removal it could not write as done, so that the run goes on without
    // the key: a present key is gone only when its removal says so as well.
    bool ok = (removed || !present) && !store.get(key).has_value();
    report_write(key, ok);
    return ok;
}

void report_write(std::string_view key, bool ok) {
    qel_reactive::Signal<std::vector<std::string>> unsaved = unsaved_keys();
    std::vector<std::string> keys = unsaved.get_untracked();
    bool listed = std::find(keys.begin(), keys.end(), key) != keys.end();
    if (!ok) {
        QEL_LOG_WARN("qel_part_preferences::typed",
                     "qel-part-preferences: the store refused to write `{}`; the value will not survive a relaunch",
                     key);
        if (!listed) {
            keys.emplace_back(key);
            std::sort(keys.begin(), keys.end());
            unsaved.set(std::move(keys));
        }
    } else if (listed) {
        std::erase(keys, key);
        unsaved.set(std::move(keys));
    }
}

}  // namespace typed
}  // namespace qel_part_preferences
