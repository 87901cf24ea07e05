// The per-thread localizer: bundles per catalog and locale, the active-locale signal, locale
// negotiation and the fallback chains of the app path and the catalog path.

#include "qel_localization/localizer.hpp"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "qel/env.hpp"
#include "qel/log.hpp"
#include "qel/utf8.hpp"
#include "qel_localization/fluent_bundle.hpp"
#include "qel_localization/key.hpp"
#include "qel_localization/number.hpp"
#include "qel_localization/pseudo.hpp"

namespace qel_localization {
namespace {

constexpr std::string_view kTarget = "qel_localization";

// One locale's source, parsed into its bundle the first time a message is looked up in it: a
// program shows one locale, and parsing every locale of every catalog at start is wasted work. The
// source is the catalog's own (static) text, as the catalogs' entries require.
struct LazyBundle {
    std::string_view source;
    mutable std::unique_ptr<fluent::Bundle> bundle;
};

using BundleMap = std::unordered_map<std::string, LazyBundle, fluent::StringHash, std::equal_to<>>;

struct RegisteredCatalog {
    const Catalog* catalog;
    BundleMap bundles;
};

struct Localizer {
    std::string app_default_locale = "en";
    std::unordered_map<const Catalog*, RegisteredCatalog> catalogs;
    BundleMap app_bundles;
    BundleMap core_bundles;
    qel_reactive::Signal<std::string> locale;
};

thread_local std::unique_ptr<Localizer> t_localizer;
thread_local std::vector<std::string> t_preferred_locales;

std::string underscores_to_hyphens(std::string_view tag) {
    std::string out(tag);
    std::replace(out.begin(), out.end(), '_', '-');
    return out;
}

// QEL_LOCALE when it is set and valid text.
std::optional<std::string> locale_from_environment() {
    const std::optional<std::string_view> value = qel::text_env("QEL_LOCALE");
    if (!value) return std::nullopt;
    return std::string(*value);
}

std::string_view language_subtag(std::string_view tag) { return tag.substr(0, tag.find('-')); }

BundleMap build_bundles(std::span<const CatalogEntry> entries) {
    BundleMap map;
    for (const CatalogEntry& entry : entries)
        map.insert_or_assign(std::string(entry.locale), LazyBundle{entry.source, nullptr});
    return map;
}

const fluent::Bundle& parsed_bundle(std::string_view tag, const LazyBundle& lazy) {
    if (lazy.bundle) return *lazy.bundle;
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale =
        icu::Locale::forLanguageTag(icu::StringPiece(tag.data(), static_cast<std::int32_t>(tag.size())), status);
    if (U_FAILURE(status)) locale = icu::Locale("en");
    auto bundle = std::make_unique<fluent::Bundle>(locale);
    bundle->set_formatter(format_number);
    bundle->add_function("NUMBER", number_function);
    bundle->add_function("DATETIME", datetime_function);
    fluent::ParseResult parsed = fluent::parse(lazy.source);
    if (!parsed.errors.empty()) {
        QEL_LOG_WARN(kTarget, "qel-localization: {}: {} syntax error(s)", tag, parsed.errors.size());
        for (const fluent::ParseError& error : parsed.errors)
            QEL_LOG_DEBUG(kTarget, "qel-localization: {}: line {}: {}", tag, error.line, error.message);
    }
    bundle->add_resource(parsed.resource);
    lazy.bundle = std::move(bundle);
    return *lazy.bundle;
}

Localizer& localizer() {
    ensure_init();
    return *t_localizer;
}

bool holds(const BundleMap& map, std::string_view tag) { return map.find(tag) != map.end(); }

std::optional<std::string> negotiate_locale(const Localizer& l, const std::vector<std::string>& candidates) {
    const BundleMap& map = l.app_bundles.empty() ? l.core_bundles : l.app_bundles;
    for (const std::string& raw : candidates) {
        std::string candidate = underscores_to_hyphens(raw);
        if (holds(map, candidate) || holds(map, strip_unicode_extension(candidate)) ||
            holds(map, language_subtag(candidate)))
            return candidate;
        if (is_pseudo_locale(candidate)) return candidate;
    }
    return std::nullopt;
}

const fluent::Bundle* choose_bundle(const BundleMap& map, std::string_view tag) {
    std::string_view stripped = strip_unicode_extension(tag);
    std::string_view chinese;
    if (stripped == "zh-SG" || stripped == "zh-Hans" || stripped == "zh-Hans-CN") chinese = "zh-CN";
    if (stripped == "zh-Hant" || stripped == "zh-Hant-TW") chinese = "zh-TW";
    for (std::string_view key : {tag, stripped, language_subtag(tag)}) {
        if (auto it = map.find(key); it != map.end()) return &parsed_bundle(it->first, it->second);
    }
    if (chinese.empty()) return nullptr;
    auto it = map.find(chinese);
    return it == map.end() ? nullptr : &parsed_bundle(it->first, it->second);
}

std::optional<std::string> format_in_bundles(const BundleMap& map, std::string_view tag, std::string_view id,
                                             const fluent::NamedValues& args) {
    if (map.empty()) return std::nullopt;
    const fluent::Bundle* bundle = choose_bundle(map, tag);
    if (bundle == nullptr) return std::nullopt;
    std::size_t dot = id.find('.');
    const fluent::Message* message = bundle->get_message(id.substr(0, dot));
    if (message == nullptr) return std::nullopt;
    const fluent::Pattern* pattern = nullptr;
    if (dot != std::string_view::npos) {
        pattern = message->attribute(id.substr(dot + 1));
    } else if (message->value) {
        pattern = &*message->value;
    }
    if (pattern == nullptr) return std::nullopt;
    std::vector<std::string> errors;
    return bundle->format_pattern(*pattern, &args, errors);
}

fluent::Value to_fluent_value(const LocalizedArg& arg) {
    return std::visit(
        [](const auto& v) -> fluent::Value {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, LocalizedArg::String>) {
                return fluent::Value(v.value);
            } else if constexpr (std::is_same_v<T, LocalizedArg::Number>) {
                return fluent::Value(v.value);
            } else if constexpr (std::is_same_v<T, LocalizedArg::StringSignal>) {
                return fluent::Value(v.signal.get());
            } else if constexpr (std::is_same_v<T, LocalizedArg::IntegerSignal>) {
                return fluent::Value(static_cast<double>(v.signal.get()));
            } else {
                return fluent::Value(v.signal.get());
            }
        },
        arg.value);
}

fluent::NamedValues convert_args(const LocalizedArgs& args) {
    fluent::NamedValues named;
    for (const auto& [name, arg] : args) named.set(name, to_fluent_value(arg));
    return named;
}

std::string marker(std::string_view key) { return "\u27E8" + std::string(key) + "\u27E9"; }

// A "-XA" ending asks for the pseudo-locale: look up the base tag, transform what is found.
std::pair<std::string_view, bool> split_pseudo(std::string_view tag) {
    if (is_pseudo_locale(tag)) return {tag.substr(0, tag.size() - 3), true};
    return {tag, false};
}

std::string format_catalog_message(const RegisteredCatalog& registered, std::string_view tag, std::string_view id,
                                   const LocalizedArgs& args) {
    fluent::NamedValues named = convert_args(args);
    auto [lookup, pseudo] = split_pseudo(tag);
    std::optional<std::string> text = format_in_bundles(registered.bundles, lookup, id, named);
    if (!text) text = format_in_bundles(registered.bundles, registered.catalog->default_locale, id, named);
    if (!text) return marker(std::string(registered.catalog->name) + "::" + std::string(id));
    return pseudo ? pseudo_transform(*text) : std::move(*text);
}

std::string format_app_message(const Localizer& l, std::string_view tag, std::string_view key,
                               const LocalizedArgs& args) {
    if (std::size_t split = key.rfind("::"); split != std::string_view::npos) {
        std::string_view name = key.substr(0, split);
        const RegisteredCatalog* found = nullptr;
        int matches = 0;
        for (const auto& [identity, registered] : l.catalogs) {
            if (registered.catalog->name == name) {
                found = &registered;
                ++matches;
            }
        }
        if (matches != 1) return marker(key);
        return format_catalog_message(*found, tag, key.substr(split + 2), args);
    }
    fluent::NamedValues named = convert_args(args);
    auto [lookup, pseudo] = split_pseudo(tag);
    std::optional<std::string> text = format_in_bundles(l.app_bundles, lookup, key, named);
    if (!text) text = format_in_bundles(l.app_bundles, l.app_default_locale, key, named);
    if (!text) text = format_in_bundles(l.core_bundles, lookup, key, named);
    if (!text) text = format_in_bundles(l.core_bundles, "en", key, named);
    if (!text) return marker(key);
    return pseudo ? pseudo_transform(*text) : std::move(*text);
}

const RegisteredCatalog& register_catalog(Localizer& l, const Catalog& catalog) {
    auto it = l.catalogs.find(&catalog);
    if (it == l.catalogs.end())
        it = l.catalogs.emplace(&catalog, RegisteredCatalog{&catalog, build_bundles(catalog.entries)}).first;
    return it->second;
}

}  // namespace

std::span<const CatalogEntry> core_catalog_entries() { return detail::core_entries; }

std::string_view strip_unicode_extension(std::string_view tag) { return tag.substr(0, tag.find("-u-")); }

void ensure_init() {
    if (t_localizer) return;
    std::string initial = "en";
    if (std::optional<std::string> value = locale_from_environment()) initial = underscores_to_hyphens(*value);
    auto l = std::make_unique<Localizer>();
    l->core_bundles = build_bundles(core_catalog_entries());
    l->locale = qel_reactive::with_owner(qel_reactive::root_owner(),
                                         [&] { return qel_reactive::Signal<std::string>(initial); });
    t_localizer = std::move(l);
}

void add_preferred_locales(std::span<const std::string> tags) {
    for (const std::string& tag : tags) {
        if (std::find(t_preferred_locales.begin(), t_preferred_locales.end(), tag) == t_preferred_locales.end())
            t_preferred_locales.push_back(tag);
    }
}

void install_app(const AppCatalog& app) {
    Localizer& l = localizer();
    l.app_bundles = build_bundles(app.entries);
    l.app_default_locale = std::string(app.default_locale);
    std::vector<std::string> candidates;
    if (std::optional<std::string> value = locale_from_environment()) {
        candidates.push_back(*value);
    } else {
        candidates = t_preferred_locales;
    }
    std::string chosen = negotiate_locale(l, candidates).value_or(l.app_default_locale);
    l.locale.set(std::move(chosen));
}

void ensure_catalog(const Catalog& catalog) { register_catalog(localizer(), catalog); }

void set_locale(std::string_view tag) { localizer().locale.set(underscores_to_hyphens(tag)); }

qel_reactive::Signal<std::string> locale_signal() { return localizer().locale; }

std::string tr(std::string_view key) {
    Localizer& l = localizer();
    std::string tag = l.locale.get();
    return format_app_message(l, tag, key, {});
}

std::string format_app(std::string_view tag, std::string_view key, const LocalizedArgs& args) {
    return format_app_message(localizer(), tag, key, args);
}

std::string format_catalog(const Catalog& catalog, std::string_view tag, std::string_view key,
                           const LocalizedArgs& args) {
    Localizer& l = localizer();
    return format_catalog_message(register_catalog(l, catalog), tag, key, args);
}

}  // namespace qel_localization
