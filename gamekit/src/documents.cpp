#include "gamekit/documents.hpp"

#include <cstdio>
#include <map>
#include <vector>

#include "qel/borrow_cell.hpp"
#include "qel_core/lifecycle.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_reactive/reactive.hpp"

namespace gamekit {
namespace {

using Registry = qel::BorrowCell<std::map<std::string, Hook, std::less<>>>;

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

void enter(Registry& registry, std::string_view key, Hook hook) {
    Hook replaced;
    {
        auto entries = registry.borrow_mut();
        Hook& slot = (*entries)[std::string(key)];
        replaced = std::exchange(slot, std::move(hook));
    }
    // `replaced` is released here, outside the borrow: its captures may run code of their own.
}

void erase(Registry& registry, const std::string& key) {
    Hook removed;
    {
        auto entries = registry.borrow_mut();
        auto found = entries->find(key);
        if (found == entries->end()) return;
        removed = std::move(found->second);
        entries->erase(found);
    }
}

std::vector<Hook> copy_all(Registry& registry) {
    auto entries = registry.borrow_mut();
    std::vector<Hook> copies;
    copies.reserve(entries->size());
    for (const auto& [key, hook] : *entries) copies.push_back(hook);
    return copies;
}

void run_each(std::vector<Hook> list) {
    for (Hook& hook : list) {
        if (hook && *hook) (*hook)();
        hook.reset();
    }
}

// Removes the key from `registry` when the current owner scope ends.
void remove_with_scope(Registry& registry, std::string_view key) {
    qel_reactive::on_cleanup(qel_reactive::current_owner(),
                             [&registry, key = std::string(key)] { erase(registry, key); });
}

}  // namespace

std::string save_key(std::string_view key) {
    std::string storage = "save.";
    storage.append(key);
    return storage;
}

void detail::store_text(std::string_view key, std::expected<std::string, qel_json::Error> text) {
    if (!text) {
        report("failed to serialize save ", key, text.error().message);
        return;
    }
    // A store that cannot write its file reports that itself; the game goes on.
    qel_part_preferences::set(save_key(key), *text);
}

std::optional<std::string> detail::stored_text(std::string_view key) {
    return qel_part_preferences::get(save_key(key));
}

void detail::discard_unreadable(std::string_view key, const qel_json::Error& error) {
    report("discarding unreadable save ", key, error.message);
    qel_part_preferences::remove(save_key(key));
}

void remove_save(std::string_view key) { qel_part_preferences::remove(save_key(key)); }

void register_pause_hook(std::string_view key, Hook hook) {
    enter(hooks().pause, key, std::move(hook));
    watch_app_lifecycle();
    remove_with_scope(hooks().pause, key);
}

void register_reset_hook(std::string_view key, Hook hook) {
    enter(hooks().reset, key, std::move(hook));
    remove_with_scope(hooks().reset, key);
}

void detail::register_save(std::string_view key, Hook save) {
    enter(hooks().save, key, save);
    watch_app_lifecycle();
    // The screen is closing: write its game one last time, then forget the hook.
    qel_reactive::on_cleanup(qel_reactive::current_owner(), [save = std::move(save), key = std::string(key)] {
        if (save && *save) (*save)();
        erase(hooks().save, key);
    });
}

Hook find_reset_hook(std::string_view key) {
    auto entries = hooks().reset.borrow_mut();
    auto found = entries->find(key);
    return found == entries->end() ? nullptr : found->second;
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
        auto code = static_cast<std::uint8_t>(phase);
        // Registering for a phase the backend never delivers would only earn a warning.
        if (qel_core::lifecycle::lifecycle_supported(code)) qel_core::lifecycle::on_lifecycle(code, suspend_open_games);
    }
}

void suspend_open_games() {
    // Pause first, so that the saved game is the paused one.
    run_each(copy_all(hooks().pause));
    run_each(copy_all(hooks().save));
}

}  // namespace gamekit
