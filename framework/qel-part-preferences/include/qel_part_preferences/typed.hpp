#pragma once
// Typed preferences: one store key bound to a value of one type, with a default and an optional
// environment variable that overrides the stored value. To its users a preference is a reactive
// signal; a write effect persists every change, and storing the default removes the key, so the
// store only holds values that differ from their defaults.
//
// All state is per thread (the UI thread): the backend slot, the registry that makes every record
// with the same key share one signal, and the list of keys whose last write failed. Where the store
// file drops a change for good (it gave way to what the file holds, past its cap), the signal takes
// the value the store then holds, without writing it back.

#include "qel_reactive/reactive.hpp"
#include "qel_part_preferences/backend.hpp"

#include <any>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qel_part_preferences {

// A value type supplies encode and decode through a specialisation of `Codec`; decode gives none
// for a stored text that is not a valid value.
template <class T>
struct Codec;

template <>
struct Codec<bool> {
    static std::string encode(bool value) { return value ? "true" : "false"; }
    static std::optional<bool> decode(std::string_view text);
};

template <>
struct Codec<std::string> {
    static std::string encode(const std::string& value) { return value; }
    static std::optional<std::string> decode(std::string_view text) { return std::string(text); }
};

namespace typed {

// Removes `key` through the backend and reports whether it is gone.
bool reset(std::string_view key);
// Logs a failed write and keeps the unsaved keys up to date.
void report_write(std::string_view key, bool ok);
std::string encode_bool(bool value);

// The keys whose last write failed, in byte-wise order.
qel_reactive::Signal<std::vector<std::string>> unsaved_keys();

// Fills the calling thread's backend slot; null empties it (the store file then serves).
void set_backend(std::shared_ptr<PreferenceBackend> backend);

namespace detail {
PreferenceBackend& backend();
// The registry entry of `key`: a `Signal<T>` held in an any, or null.
std::any* registry_entry(std::string_view key);
// Enters `signal` under `key`, with the function that sets it to the value the store holds.
void register_signal(std::string_view key, std::any signal, std::function<void()> take_stored);
}  // namespace detail

}  // namespace typed

template <class T>
struct TypedPreference {
    std::string_view key;
    T (*default_value)();
    std::optional<std::string_view> env;

    // The thread's shared signal of this key, created on first use.
    qel_reactive::Signal<T> signal() const;
    // Sets the value; the write effect persists it at the next flush.
    void set(T value) const { signal().set(std::move(value)); }
};

template <class T>
qel_reactive::Signal<T> TypedPreference<T>::signal() const {
    using qel_reactive::Signal;
    if (std::any* entry = typed::detail::registry_entry(key)) {
        if (auto* hit = std::any_cast<Signal<T>>(entry)) return *hit;
    }

    const char* override_value = env ? std::getenv(std::string(*env).c_str()) : nullptr;
    // With the variable set, its meaning is applied elsewhere; the stored value is not read.
    const bool overridden = override_value != nullptr && override_value[0] != '\0';
    std::string_view key_copy = key;
    auto default_fn = default_value;
    auto stored_value = [key_copy, default_fn] {
        T value = default_fn();
        if (auto stored = typed::detail::backend().get(key_copy)) {
            if (auto decoded = Codec<T>::decode(*stored)) value = std::move(*decoded);
        }
        return value;
    };
    T initial = overridden ? default_value() : stored_value();

    qel_reactive::OwnerKey root = qel_reactive::root_owner();
    Signal<T> signal = qel_reactive::with_owner(root, [&] { return Signal<T>(std::move(initial)); });
    // A value taken from the store, which the write effect does not write back.
    auto taken = std::make_shared<std::optional<T>>();
    typed::detail::register_signal(key, signal, [signal, taken, stored_value, overridden] {
        if (overridden) return;
        T value = stored_value();
        if (signal.get_untracked() == value) return;
        *taken = value;
        signal.set(std::move(value));
    });

    auto remembered = std::make_shared<bool>(false);
    qel_reactive::with_owner(root, [&] {
        qel_reactive::Effect([signal, remembered, taken, key_copy, default_fn] {
            T value = signal.get();
            // Creating a preference never writes.
            if (!*remembered) {
                *remembered = true;
                return;
            }
            if (std::optional<T> from_store = std::exchange(*taken, std::nullopt); from_store && *from_store == value) {
                return;
            }
            qel_reactive::untrack([&] {
                if (value == default_fn()) {
                    typed::reset(key_copy);
                } else {
                    bool ok = typed::detail::backend().set(key_copy, Codec<T>::encode(value));
                    typed::report_write(key_copy, ok);
                }
            });
        });
    });
    return signal;
}

}  // namespace qel_part_preferences
