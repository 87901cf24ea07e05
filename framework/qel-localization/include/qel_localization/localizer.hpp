#pragma once
// The localizer: every text the framework or an app shows is formatted here from Fluent catalogs.
// Each package with texts has one catalog (an FTL source per locale, embedded in the program); the
// app hands over its own catalog at start; the framework's core catalog holds the `qel_*` texts.
//
// The localizer is per thread and created on first use. The active locale lives in a reactive
// signal, so a text formatted inside an effect follows every later change of language. A message
// that no catalog has shows as its key between "⟨" and "⟩", never as an empty string.

#include "qel_reactive/signal.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace qel_localization {

// One locale's FTL source. The tag is kept as written ("pt-BR", "zh-CN", "en").
struct CatalogEntry {
    std::string_view locale;
    std::string_view source;
};

// A package's catalog. Its identity is the address of this (static) record, not its name.
struct Catalog {
    std::string_view name;            // the package's identifier, e.g. "gamekit"
    std::string_view default_locale;  // "en"
    std::span<const CatalogEntry> entries;
};

// What the app hands over at start.
struct AppCatalog {
    std::span<const CatalogEntry> entries;
    std::string_view default_locale;
};

// The value of one named message argument. Signals are read with tracking when the message is
// formatted, so a text built inside a reactive computation follows them.
struct LocalizedArg {
    struct String {
        std::string value;
    };
    struct Number {
        double value;
    };
    struct StringSignal {
        qel_reactive::Signal<std::string> signal;
    };
    struct IntegerSignal {
        qel_reactive::Signal<std::int64_t> signal;
    };
    struct NumberSignal {
        qel_reactive::Signal<double> signal;
    };

    LocalizedArg(String v) : value(std::move(v)) {}
    LocalizedArg(Number v) : value(v) {}
    LocalizedArg(StringSignal v) : value(v) {}
    LocalizedArg(IntegerSignal v) : value(v) {}
    LocalizedArg(NumberSignal v) : value(v) {}
    LocalizedArg(std::string text) : value(String{std::move(text)}) {}
    LocalizedArg(const char* text) : value(String{text}) {}
    LocalizedArg(double number) : value(Number{number}) {}
    LocalizedArg(int number) : value(Number{static_cast<double>(number)}) {}
    LocalizedArg(std::int64_t number) : value(Number{static_cast<double>(number)}) {}
    LocalizedArg(qel_reactive::Signal<std::string> signal) : value(StringSignal{signal}) {}
    LocalizedArg(qel_reactive::Signal<std::int64_t> signal) : value(IntegerSignal{signal}) {}
    LocalizedArg(qel_reactive::Signal<double> signal) : value(NumberSignal{signal}) {}

    std::variant<String, Number, StringSignal, IntegerSignal, NumberSignal> value;
};

// A message's arguments, in order; a repeated name keeps the later value.
using LocalizedArgs = std::vector<std::pair<std::string, LocalizedArg>>;

// The framework's own catalog: en, fr, es, de, ja, zh, ar, hi, id, it, ko, pt-BR, ru, each with the
// same `qel_*` keys. Its Chinese entry is "zh", so that every Chinese tag finds it.
std::span<const CatalogEntry> core_catalog_entries();

// Creates the calling thread's localizer when it is absent.
void ensure_init();
// Appends each tag not yet in the thread's preferred-locale list, in order.
void add_preferred_locales(std::span<const std::string> tags);
// Replaces the app catalog and default locale, then chooses the active locale.
void install_app(const AppCatalog& app);
// Registers a package catalog (builds its bundles) unless it is registered already.
void ensure_catalog(const Catalog& catalog);
// Makes `tag` the active locale ("_" becomes "-"); it need not match any catalog.
void set_locale(std::string_view tag);
// The active locale's signal. Reading the signal through it subscribes; getting the handle does not.
qel_reactive::Signal<std::string> locale_signal();

// The text of `key` in the active locale, without arguments, by the app path. Subscribes to the
// locale. A key "<catalog>::<message>" addresses a registered package catalog.
std::string tr(std::string_view key);
// The text of `key` in `tag` by the app path: the app catalog, then the core catalog.
std::string format_app(std::string_view tag, std::string_view key, const LocalizedArgs& args = {});
// The text of `key` in `tag` from one package catalog (registered first when needed).
std::string format_catalog(const Catalog& catalog, std::string_view tag, std::string_view key,
                           const LocalizedArgs& args = {});

// The tag cut before its first "-u-" extension ("en-US-u-hc-h12" gives "en-US").
std::string_view strip_unicode_extension(std::string_view tag);

}  // namespace qel_localization
