#include "qel_localization/catalog_check.hpp"

#include <algorithm>
#include <map>
#include <set>

#include <fmt/format.h>
#include <unicode/locid.h>

#include "qel_localization/fluent_ast.hpp"

namespace qel_localization {
namespace {

using namespace fluent;

struct Usage {
    std::set<std::string> variables;
    std::set<std::string> messages;  // "id" or "id.attribute"
    std::set<std::string> terms;     // "id" or "id.attribute"
};

void collect(const Pattern& pattern, Usage& usage);

void collect(const Expression& expression, Usage& usage) {
    std::visit(
        [&](const auto& node) {
            using T = std::decay_t<decltype(node)>;
            if constexpr (std::is_same_v<T, VariableReference>) {
                usage.variables.insert(node.id);
            } else if constexpr (std::is_same_v<T, MessageReference>) {
                usage.messages.insert(node.attribute ? node.id + "." + *node.attribute : node.id);
            } else if constexpr (std::is_same_v<T, TermReference>) {
                usage.terms.insert(node.attribute ? node.id + "." + *node.attribute : node.id);
            } else if constexpr (std::is_same_v<T, FunctionReference>) {
                for (const Expression& argument : node.arguments.positional) collect(argument, usage);
            } else if constexpr (std::is_same_v<T, PlaceableExpression>) {
                collect(*node.inner, usage);
            } else if constexpr (std::is_same_v<T, SelectExpression>) {
                collect(*node.selector, usage);
                for (const Variant& variant : node.variants) collect(*variant.value, usage);
            }
        },
        expression.node);
}

void collect(const Pattern& pattern, Usage& usage) {
    for (const auto& element : pattern.elements)
        if (const auto* placeable = std::get_if<Placeable>(&element)) collect(placeable->expression, usage);
}

Usage usage_of(const Message& message) {
    Usage usage;
    if (message.value) collect(*message.value, usage);
    for (const Attribute& attribute : message.attributes) collect(attribute.value, usage);
    return usage;
}

std::set<std::string> shape_of(const Message& message) {
    std::set<std::string> shape;
    if (message.value) shape.insert("");
    for (const Attribute& attribute : message.attributes) shape.insert("." + attribute.id);
    return shape;
}

struct Parsed {
    std::string_view locale;
    ParseResult result;
    std::map<std::string, const Message*> messages;
    std::map<std::string, const Term*> terms;
};

bool defines(const Parsed& parsed, const std::string& reference, bool term) {
    std::size_t dot = reference.find('.');
    std::string id = reference.substr(0, dot);
    std::string attribute = dot == std::string::npos ? "" : reference.substr(dot + 1);
    if (term) {
        auto it = parsed.terms.find(id);
        return it != parsed.terms.end() && (attribute.empty() || it->second->attribute(attribute) != nullptr);
    }
    auto it = parsed.messages.find(id);
    if (it == parsed.messages.end()) return false;
    return attribute.empty() ? it->second->value.has_value() : it->second->attribute(attribute) != nullptr;
}

// Parses one entry and indexes its definitions, reporting a bad tag, parse errors, definitions
// made twice and a locale already read among `earlier`.
Parsed parse_catalog_entry(const CatalogEntry& entry, const std::vector<Parsed>& earlier,
                           std::vector<std::string>& problems) {
    Parsed parsed{entry.locale, parse(entry.source), {}, {}};
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::forLanguageTag(icu::StringPiece(entry.locale.data(), static_cast<std::int32_t>(entry.locale.size())),
                                status);
    if (U_FAILURE(status) || entry.locale.empty())
        problems.push_back(fmt::format("{}: not a valid locale tag", entry.locale));
    for (const ParseError& error : parsed.result.errors)
        problems.push_back(fmt::format("{}: line {}: {}", entry.locale, error.line, error.message));
    for (const Message& message : parsed.result.resource->messages) {
        if (!parsed.messages.emplace(message.id, &message).second)
            problems.push_back(fmt::format("{}: message {} is defined twice", entry.locale, message.id));
    }
    for (const Term& term : parsed.result.resource->terms) {
        if (!parsed.terms.emplace(term.id, &term).second)
            problems.push_back(fmt::format("{}: term -{} is defined twice", entry.locale, term.id));
    }
    if (std::any_of(earlier.begin(), earlier.end(), [&](const Parsed& p) { return p.locale == entry.locale; }))
        problems.push_back(fmt::format("{}: locale listed twice", entry.locale));
    return parsed;
}

void check_locale_coverage(const std::vector<Parsed>& locales, std::span<const std::string_view> expected_locales,
                           std::vector<std::string>& problems) {
    for (std::string_view expected : expected_locales) {
        if (std::none_of(locales.begin(), locales.end(), [&](const Parsed& p) { return p.locale == expected; }))
            problems.push_back(fmt::format("{}: no entry for this locale", expected));
    }
}

// Every message and term a message refers to must be defined in its own locale.
void check_message_references(const Parsed& parsed, const std::string& id, const Usage& usage,
                              std::vector<std::string>& problems) {
    for (const std::string& m : usage.messages)
        if (!defines(parsed, m, false))
            problems.push_back(fmt::format("{}: {} refers to missing message {}", parsed.locale, id, m));
    for (const std::string& t : usage.terms)
        if (!defines(parsed, t, true))
            problems.push_back(fmt::format("{}: {} refers to missing term -{}", parsed.locale, id, t));
}

// A translation must exist in the default locale, with the same attributes, and use no variable
// the default's message is not given.
void check_message_against_default(const Parsed& parsed, const std::string& id, const Message& message,
                                   const Usage& usage, const Parsed& reference, std::string_view default_locale,
                                   std::vector<std::string>& problems) {
    auto english = reference.messages.find(id);
    if (english == reference.messages.end()) {
        problems.push_back(fmt::format("{}: message {} is not in {}", parsed.locale, id, default_locale));
        return;
    }
    if (shape_of(message) != shape_of(*english->second))
        problems.push_back(fmt::format("{}: {} has other attributes than in {}", parsed.locale, id, default_locale));
    Usage given = usage_of(*english->second);
    for (const std::string& variable : usage.variables) {
        if (!given.variables.contains(variable))
            problems.push_back(
                fmt::format("{}: {} uses ${}, which {} does not", parsed.locale, id, variable, default_locale));
    }
}

void check_missing_translations(const Parsed& parsed, const Parsed& reference, std::vector<std::string>& problems) {
    for (const auto& [id, message] : reference.messages) {
        if (!parsed.messages.contains(id)) problems.push_back(fmt::format("{}: missing message {}", parsed.locale, id));
    }
}

}  // namespace

std::vector<std::string> check_catalog(const Catalog& catalog, std::span<const std::string_view> expected_locales) {
    std::vector<std::string> problems;
    std::vector<Parsed> locales;
    for (const CatalogEntry& entry : catalog.entries) locales.push_back(parse_catalog_entry(entry, locales, problems));
    check_locale_coverage(locales, expected_locales, problems);

    auto reference = std::find_if(locales.begin(), locales.end(),
                                  [&](const Parsed& p) { return p.locale == catalog.default_locale; });
    if (reference == locales.end()) {
        problems.push_back(fmt::format("{}: no entry for the default locale", catalog.default_locale));
        return problems;
    }

    for (const Parsed& parsed : locales) {
        const bool is_reference = &parsed == &*reference;
        for (const auto& [id, message] : parsed.messages) {
            Usage usage = usage_of(*message);
            check_message_references(parsed, id, usage, problems);
            if (!is_reference) {
                check_message_against_default(parsed, id, *message, usage, *reference, catalog.default_locale,
                                              problems);
            }
        }
        if (!is_reference) check_missing_translations(parsed, *reference, problems);
    }
    return problems;
}

}  // namespace qel_localization
