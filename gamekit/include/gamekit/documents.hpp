#pragma once
// Game documents in the preference store, and the hooks through which the kit reaches the open game.
//
// Every game keeps its documents (game in progress, settings, best score, records) as compact JSON
// texts under "save." followed by the document key ("mazes.v1" is stored as "save.mazes.v1"). A
// document that no longer reads (written by a newer build, or damaged) is reported on standard error
// and moved aside to "save.<key>.unreadable", replacing an older unreadable copy; the game starts
// from its defaults and its next store writes a fresh one.
//
// The open game screen registers three hooks under its document keys: pause and save hooks, run
// (all pauses first) when the app resigns active or terminates, and a reset hook, run when the
// game's records are cleared so that the open game forgets them instead of writing them back. The
// registrations end with the screen's owner scope; the save hook then writes the game once more.
// A scope's end removes only the entries it made: when the next screen of the same game registered
// before the old one closed, the newer hooks stay. A registration while the current owner scope is
// already disposed would never end: it is refused with a warning in the log.
//
// Everything here belongs to the UI thread: the registries are per thread, and hooks always run with
// their registry released, so a hook may register or remove hooks itself.

#include "gamekit/settings.hpp"
#include "qel_json/codec.hpp"

#include <concepts>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace gamekit {

using Hook = std::shared_ptr<const std::function<void()>>;

// "save." followed by the document key.
std::string save_key(std::string_view key);

namespace detail {
bool store_text(std::string_view key, std::expected<std::string, qel_json::Error> text);
bool store_text_later(std::string_view key, std::function<std::expected<std::string, qel_json::Error>()> write);
std::optional<std::string> stored_text(std::string_view key);
void set_aside_unreadable(std::string_view key, const qel_json::Error& error);
void register_save(std::string_view key, Hook save);
}  // namespace detail

// Writes `document` under the key's storage key. When it cannot be written as JSON, the earlier
// stored text stays and the failure is reported on standard error. True when it was written.
template <qel_json::Codable T>
bool store(std::string_view key, const T& document) {
    return detail::store_text(key, qel_json::write(document));
}

// As `store`, but the document is written as JSON by the store's writer thread (or by a read of the
// key that comes first), so that the caller's frame does not wait for a large match's text. When it
// cannot be written as JSON, that is reported on standard error then and the key keeps the text the
// store held for it before. True when the store took it; false when nothing can be stored.
template <qel_json::Codable T>
bool store_later(std::string_view key, T document) {
    return detail::store_text_later(
        key, [document = std::make_shared<const T>(std::move(document))] { return qel_json::write(*document); });
}

// The document stored under the key, or none: none silently when nothing is stored, and none after
// reporting a stored text that does not read as T and moving it to "save.<key>.unreadable". While
// the store cannot read its file, nothing moves: the text is copied there as a change of the store,
// written once the file reads again, before the fresh game's saves, which the store holds to its
// promise (file.hpp) like any other change made then.
template <qel_json::Codable T>
std::optional<T> load(std::string_view key) {
    std::optional<std::string> text = detail::stored_text(key);
    if (!text) return std::nullopt;
    auto document = qel_json::read<T>(*text);
    if (!document) {
        detail::set_aside_unreadable(key, document.error());
        return std::nullopt;
    }
    return std::move(*document);
}

// A game's own settings document (a record with switches `sounds` and `vibrations` of its own)
// under the key; when none is stored or it does not read, the record's defaults with the app-wide
// switches (`default_feedback`).
template <qel_json::Codable Settings>
Settings load_settings_or_defaults(std::string_view key) {
    if (std::optional<Settings> stored = load<Settings>(key)) return std::move(*stored);
    Settings fresh;
    GameSettings feedback = default_feedback();
    fresh.sounds = feedback.sounds;
    fresh.vibrations = feedback.vibrations;
    return fresh;
}

// Removes the key's storage key. True when nothing is stored under it afterwards (removed now, or
// never stored, or waiting only for another process to let go of the store's lock, after which the
// store's writer removes it); false when the store could not be rewritten and its file still holds
// the document (the run goes on without it, and the store tries the removal again with its next
// write).
bool remove_save(std::string_view key);

// Enters `hook` under the key (replacing an earlier one), watches the app lifecycle, and removes
// the entry again when the current owner scope ends, unless a later registration replaced it.
// Nothing is registered (a warning is logged) when the current owner scope is already disposed.
void register_pause_hook(std::string_view key, Hook hook);
// The same for reset hooks, without watching the lifecycle.
void register_reset_hook(std::string_view key, Hook hook);

// Enters a save hook that stores `snapshot(state)` under the key, watches the app lifecycle, and,
// when the current owner scope ends, saves once more and removes its entry (not a later one).
// Refused like the others when the current owner scope is already disposed.
template <class State, class Snapshot>
requires std::invocable<Snapshot&, const State&>
void register_save_hook(std::string_view key, std::shared_ptr<State> state, Snapshot snapshot) {
    detail::register_save(key, std::make_shared<const std::function<void()>>(
                                   [key = std::string(key), state = std::move(state), snapshot = std::move(snapshot)] {
                                       store(key, snapshot(std::as_const(*state)));
                                   }));
}

// Runs the reset hook registered under the key: true when there was one.
bool notify_reset(std::string_view key);
// A further reference to the reset hook under the key, or null.
Hook find_reset_hook(std::string_view key);

// The document keys of one game: "<game>.<name>" for each of its documents.
struct DocumentNames {
    // The game in progress; its number is the version of the save format.
    std::string_view save = "v1";
    // The records ("best", "records", "stats"); empty for a game without any.
    std::string_view records{};
    // The document key the open screen registers its reset hook under; empty: the game in progress.
    std::string_view reset{};
};

struct Documents {
    std::string save{};
    // The game's settings: `GameSettings` or a record of its own.
    std::string settings{};
    // Empty for a game without records.
    std::string records{};
    std::string reset{};

    static Documents of(std::string_view game, DocumentNames names = {});

    // What clearing the records did.
    struct Reset {
        // The stored records are gone (or there were none); false when the store could not be
        // rewritten, so the records are still there.
        bool cleared = false;
        // An open screen was told to forget the records it holds.
        bool screen_open = false;
    };
    // Clears the records: removes their document, then lets the open screen forget those it holds.
    // With no screen open, a saved game that keeps a copy of the records is cleared by the caller
    // (see the overload below).
    Reset reset_records() const;
    // As above; with no screen open, the saved game (when one reads) is given to `clear_saved` and
    // stored again. True when every stored copy of the records is gone.
    template <qel_json::Codable Save, class Clear>
    requires std::invocable<Clear&, Save&>
    bool reset_records(Clear clear_saved) const {
        Reset reset = reset_records();
        if (reset.screen_open) return reset.cleared;
        if (std::optional<Save> saved = load<Save>(save)) {
            clear_saved(*saved);
            if (!store(save, *saved)) return false;
        }
        return reset.cleared;
    }
};

// Once per thread: runs `suspend_open_games` at every lifecycle phase among DidEnterBackground,
// WillResignActive and WillTerminate that the backend delivers.
void watch_app_lifecycle();
// Runs every pause hook, then every save hook.
void suspend_open_games();

}  // namespace gamekit
