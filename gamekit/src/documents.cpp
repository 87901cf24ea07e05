#include "gamekit/documents.hpp"

#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "qel/borrow_cell.hpp"
#include "qel/log.hpp"
#include "qel_core/environment/lifecycle.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_reactive/reactive.hpp"
#include "stamp.hpp"

namespace gamekit {
namespace {

// A hook with the stamp of its registration: the registration's cleanup removes the entry only
// while it is still its own, never a hook that a newer screen of the same game put under the key.
struct Entry {
    Hook hook;
    std::uint64_t stamp = 0;
};

using Registry = qel::BorrowCell<std::map<std::string, Entry, std::less<>>>;

struct Hooks {
    Registry pause{"gamekit: the pause hook registry is already in use"};
    Registry save{"gamekit: the save hook registry is already in use"};
    Registry reset{"gamekit: the reset hook registry is already in use"};
    bool watching_lifecycle = false;
};

Hooks& hooks() {
    thread_local Hooks state;
    return state;
}

// Straight to standard error, not through the log: these lines must reach the user whatever the
// log level, in one write so that they never interleave.
void report(std::string_view what, std::string_view key, std::string_view description) {
    std::string line = "gamekit: ";
    line.append(what).append(key).append(": ").append(description).append("\n");
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// Enters the hook under the key and answers the stamp of the entry.
std::uint64_t enter(Registry& registry, std::string_view key, Hook hook) {
    std::uint64_t stamp = detail::next_stamp();
    Hook replaced;
    {
        auto entries = registry.borrow_mut();
        Entry& slot = (*entries)[std::string(key)];
        replaced = std::exchange(slot.hook, std::move(hook));
        slot.stamp = stamp;
    }
    // `replaced` is released here, outside the borrow: its captures may run code of their own.
    return stamp;
}

// Removes the key's entry if it is still the one entered with `stamp`.
void erase(Registry& registry, const std::string& key, std::uint64_t stamp) {
    Hook removed;
    {
        auto entries = registry.borrow_mut();
        auto found = entries->find(key);
        if (found == entries->end() || found->second.stamp != stamp) return;
        removed = std::move(found->second.hook);
        entries->erase(found);
    }
}

std::vector<Hook> copy_all(Registry& registry) {
    auto entries = registry.borrow_mut();
    std::vector<Hook> copies;
    copies.reserve(entries->size());
    for (const auto& [key, entry] : *entries) copies.push_back(entry.hook);
    return copies;
}

void run_each(std::vector<Hook> list) {
    for (Hook& hook : list) {
        if (hook && *hook) (*hook)();
        hook.reset();
    }
}

// Whether the current owner scope still lives, so that a registration made now ends with it. On a
// disposed scope the cleanup would be dropped unrun and the hook would stay for good, free to write
// an old game over a newer save: such a registration is refused with a warning.
bool owner_scope_live(std::string_view kind, std::string_view key) {
    if (qel_reactive::owner_alive(qel_reactive::current_owner())) return true;
    QEL_LOG_WARN("gamekit", "{} hook for {} not registered: its owner scope is already disposed", kind, key);
    return false;
}

// Removes the entry made with `stamp` from `registry` when the current owner scope ends.
void remove_with_scope(Registry& registry, std::string_view key, std::uint64_t stamp) {
    qel_reactive::on_cleanup(qel_reactive::current_owner(),
                             [&registry, key = std::string(key), stamp] { erase(registry, key, stamp); });
}

}  // namespace

std::string save_key(std::string_view key) {
    std::string storage = "save.";
    storage.append(key);
    return storage;
}

namespace {

std::string unreadable_key(std::string_view key) { return save_key(key) + ".unreadable"; }

}  // namespace

bool detail::store_text(std::string_view key, std::expected<std::string, qel_json::Error> text) {
    if (!text) {
        report("failed to serialize save ", key, text.error().message);
        return false;
    }
    // A store that cannot write its file reports that itself; the game goes on.
    return qel_part_preferences::set(save_key(key), *text);
}

bool detail::store_text_later(std::string_view key,
                              std::function<std::expected<std::string, qel_json::Error>()> write) {
    return qel_part_preferences::set_later(
        save_key(key), [key = std::string(key), write = std::move(write)] -> std::optional<std::string> {
            std::expected<std::string, qel_json::Error> text = write();
            if (!text) {
                report("failed to serialize save ", key, text.error().message);
                return std::nullopt;
            }
            return std::move(*text);
        });
}

std::optional<std::string> detail::stored_text(std::string_view key) {
    return qel_part_preferences::get(save_key(key));
}

void detail::set_aside_unreadable(std::string_view key, const qel_json::Error& error) {
    std::string aside = unreadable_key(key);
    std::string subject(key);
    subject.append(" as ").append(aside);
    std::optional<std::string> text = stored_text(key);
    // The text may come from a newer or a damaged build: kept under its own key, it can still be
    // recovered, and the game starts fresh. The copy and the removal of the original are one change
    // of the store, so the file takes both or neither and the text is never lost between them.
    if (!text || qel_part_preferences::rename_key(save_key(key), aside)) {
        report("setting aside unreadable save ", subject, error.message);
        return;
    }
    // The store cannot read its file just now, so nothing may move. The text is copied aside as
    // a change like any other, which the store writes once it can, no later than the new game's
    // saves: both were made on what this process last read of the file, so should the file come
    // back holding another save, the new game gives way to it and is kept beside the store.
    (void)qel_part_preferences::set(aside, *text);
    report("cannot set aside unreadable save ", subject,
           error.message +
               "; the store cannot read its file now, and writes a copy of the text there "
               "once it can, before the new game");
}

bool remove_save(std::string_view key) {
    std::string stored = save_key(key);
    // What counts is that none is left in the file, so the answer waits for the store's writer
    // (a reset the player asked for, never a frame), though never for another process holding the
    // store's lock: the removal then waits in memory and is answered as done, and the writer writes
    // it once the lock is free. A removal the file refused is answered as not done: the document is
    // still in the file until a later write succeeds.
    (void)qel_part_preferences::remove(stored);
    (void)qel_part_preferences::flush();
    return !qel_part_preferences::contains(stored) && !qel_part_preferences::is_unsaved(stored);
}

void register_pause_hook(std::string_view key, Hook hook) {
    if (!owner_scope_live("pause", key)) return;
    std::uint64_t stamp = enter(hooks().pause, key, std::move(hook));
    watch_app_lifecycle();
    remove_with_scope(hooks().pause, key, stamp);
}

void register_reset_hook(std::string_view key, Hook hook) {
    if (!owner_scope_live("reset", key)) return;
    std::uint64_t stamp = enter(hooks().reset, key, std::move(hook));
    remove_with_scope(hooks().reset, key, stamp);
}

void detail::register_save(std::string_view key, Hook save) {
    if (!owner_scope_live("save", key)) return;
    std::uint64_t stamp = enter(hooks().save, key, save);
    watch_app_lifecycle();
    // The screen is closing: write its game one last time, and wait until the store's writer has it
    // in the file, so that nothing of it waits in memory once the screen is gone (unless another
    // process holds the store's lock: the close does not wait for that, and the writer writes the
    // game once the lock is free); then forget its hook (a newer screen's hook under the same key
    // stays).
    qel_reactive::on_cleanup(qel_reactive::current_owner(), [save = std::move(save), key = std::string(key), stamp] {
        if (save && *save) (*save)();
        (void)qel_part_preferences::flush();
        erase(hooks().save, key, stamp);
    });
}

Hook find_reset_hook(std::string_view key) {
    auto entries = hooks().reset.borrow_mut();
    auto found = entries->find(key);
    return found == entries->end() ? nullptr : found->second.hook;
}

bool notify_reset(std::string_view key) {
    Hook hook = find_reset_hook(key);
    if (!hook) return false;
    if (*hook) (*hook)();
    return true;
}

void watch_app_lifecycle() {
    Hooks& state = hooks();
    if (state.watching_lifecycle) return;
    state.watching_lifecycle = true;
    using qel_core::lifecycle::Phase;
    for (Phase phase : {Phase::DidEnterBackground, Phase::WillResignActive, Phase::WillTerminate}) {
        // Registering for a phase the backend never delivers would only earn a warning.
        if (qel_core::lifecycle::lifecycle_supported(phase))
            qel_core::lifecycle::on_lifecycle(phase, suspend_open_games);
    }
}

void suspend_open_games() {
    // Pause first, so that the saved game is the paused one.
    run_each(copy_all(hooks().pause));
    run_each(copy_all(hooks().save));
}

Documents Documents::of(std::string_view game, DocumentNames names) {
    auto key = [game](std::string_view name) {
        std::string text(game);
        text += '.';
        text += name;
        return text;
    };
    Documents documents{.save = key(names.save), .settings = key("settings")};
    if (!names.records.empty()) documents.records = key(names.records);
    documents.reset = names.reset.empty() ? documents.save : key(names.reset);
    return documents;
}

Documents::Reset Documents::reset_records() const {
    bool cleared = records.empty() || remove_save(records);
    return Reset{.cleared = cleared, .screen_open = notify_reset(reset)};
}

}  // namespace gamekit
