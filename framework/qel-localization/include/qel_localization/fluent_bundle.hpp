#pragma once
// Formatting Fluent messages: the value kinds that flow through a pattern, the per-bundle cache of
// locale formatters, and the bundle that holds a locale's messages and terms and formats them.

#include "qel_localization/fluent_ast.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <unicode/locid.h>

namespace qel_localization::fluent {

class Memoizer;

enum class CurrencyDisplay : std::uint8_t { Symbol, Code, Name };
enum class NumberStyle : std::uint8_t { Decimal, Currency, Percent };
enum class PluralType : std::uint8_t { Cardinal, Ordinal };

struct NumberOptions {
    std::optional<unsigned> minimum_integer_digits;
    std::optional<unsigned> minimum_fraction_digits;
    std::optional<unsigned> maximum_fraction_digits;
    std::optional<unsigned> minimum_significant_digits;
    std::optional<unsigned> maximum_significant_digits;
    std::optional<std::string> currency;
    CurrencyDisplay currency_display = CurrencyDisplay::Symbol;
    bool use_grouping = true;
    NumberStyle style = NumberStyle::Decimal;
    PluralType type = PluralType::Cardinal;
};

struct Number {
    double value = 0;
    NumberOptions options;

    // A number literal as written in FTL: its fraction digits become the minimum shown.
    static std::optional<Number> from_literal(std::string_view text);
    // The number's own text, used when no locale formatter is available.
    std::string own_text() const;
};

// A value of a kind the formatter does not know (dates, for example). Rendered by the value itself,
// with the bundle's formatter cache at hand.
class CustomValue {
public:
    virtual ~CustomValue() = default;
    virtual std::string format(Memoizer& memoizer) const = 0;
    virtual std::unique_ptr<CustomValue> duplicate() const = 0;
    // A text that depends on no locale data, for contexts without a bundle.
    virtual std::string as_string_threadsafe() const = 0;
};

struct NoValue {};
struct ErrorValue {};

class Value {
public:
    using Custom = std::unique_ptr<CustomValue>;

    Value() : kind_(NoValue{}) {}
    Value(std::string text) : kind_(std::move(text)) {}
    Value(const char* text) : kind_(std::string(text)) {}
    Value(Number number) : kind_(std::move(number)) {}
    Value(double number) : kind_(Number{number, {}}) {}
    Value(Custom custom) : kind_(std::move(custom)) {}
    Value(ErrorValue error) : kind_(error) {}
    Value(NoValue none) : kind_(none) {}

    Value(const Value& other) : kind_(copy(other.kind_)) {}
    Value& operator=(const Value& other) {
        if (this != &other) kind_ = copy(other.kind_);
        return *this;
    }
    Value(Value&&) noexcept = default;
    Value& operator=(Value&&) noexcept = default;

    const std::string* string() const { return std::get_if<std::string>(&kind_); }
    const Number* number() const { return std::get_if<Number>(&kind_); }
    Number* number() { return std::get_if<Number>(&kind_); }
    const CustomValue* custom() const {
        const Custom* c = std::get_if<Custom>(&kind_);
        return c != nullptr ? c->get() : nullptr;
    }
    bool is_error() const { return std::holds_alternative<ErrorValue>(kind_); }
    bool is_none() const { return std::holds_alternative<NoValue>(kind_); }

private:
    using Kind = std::variant<std::string, Number, Custom, NoValue, ErrorValue>;
    static Kind copy(const Kind& kind);
    Kind kind_;
};

// Named values, in the order given. A later entry with the same name wins.
class NamedValues {
public:
    void set(std::string name, Value value) { entries_.emplace_back(std::move(name), std::move(value)); }
    const Value* get(std::string_view name) const {
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
            if (it->first == name) return &it->second;
        return nullptr;
    }
    bool empty() const { return entries_.empty(); }

private:
    std::vector<std::pair<std::string, Value>> entries_;
};

using Function = std::function<Value(std::span<const Value> positional, const NamedValues& named)>;
using Formatter = std::function<std::optional<std::string>(const Value& value, Memoizer& memoizer)>;

// A bundle's cache of locale formatters: each is built once per key and kept for the bundle's life.
// A construction that fails is not cached, so the next use tries again.
class Memoizer {
public:
    explicit Memoizer(icu::Locale locale, std::string tag) : locale_(std::move(locale)), tag_(std::move(tag)) {}
    Memoizer(const Memoizer&) = delete;
    Memoizer& operator=(const Memoizer&) = delete;

    const icu::Locale& locale() const { return locale_; }
    // The bundle locale as a language tag ("de-CH").
    const std::string& tag() const { return tag_; }

    // The cached object for `key`, building it with `build` (which returns a std::shared_ptr<T>, null
    // on failure) on first use. Building must not use the memoizer itself.
    template <class T, class Build>
    std::shared_ptr<T> get(const std::string& key, Build&& build) {
        if (auto it = cache_.find(key); it != cache_.end()) return std::static_pointer_cast<T>(it->second);
        enter();
        std::shared_ptr<T> built;
        try {
            built = build();
        } catch (...) {
            building_ = false;
            throw;
        }
        building_ = false;
        if (built) cache_.emplace(key, built);
        return built;
    }

private:
    void enter();

    icu::Locale locale_;
    std::string tag_;
    std::unordered_map<std::string, std::shared_ptr<void>> cache_;
    bool building_ = false;
};

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// A message or term's place in a resource held by a bundle.
struct Entry {
    std::shared_ptr<const Resource> resource;
    const Message* message = nullptr;
    const Term* term = nullptr;
};

class Bundle {
public:
    // A bundle for one locale; its formatters and plural rules follow that locale's data.
    explicit Bundle(const icu::Locale& locale);

    void set_use_isolating(bool on) { use_isolating_ = on; }
    void set_formatter(Formatter formatter) { formatter_ = std::move(formatter); }
    // False when a function of that name already exists (the old one stays).
    bool add_function(const std::string& name, Function function);
    // Adds every message and term of the resource. An id that is already present keeps its first
    // definition; each such clash is reported in the result.
    std::vector<std::string> add_resource(std::shared_ptr<const Resource> resource);

    const Message* get_message(std::string_view id) const;
    const Term* get_term(std::string_view id) const;
    bool has_message(std::string_view id) const { return get_message(id) != nullptr; }

    // Formats a pattern of one of this bundle's messages. Errors are appended to `errors`; the text
    // still comes out, with a visible placeholder where a placeable failed.
    std::string format_pattern(const Pattern& pattern, const NamedValues* args, std::vector<std::string>& errors) const;

    Memoizer& memoizer() const { return *memoizer_; }
    const Function* function(std::string_view name) const;
    const Formatter& formatter() const { return formatter_; }
    bool use_isolating() const { return use_isolating_; }

private:
    std::unique_ptr<Memoizer> memoizer_;
    std::unordered_map<std::string, Entry, StringHash, std::equal_to<>> messages_;
    std::unordered_map<std::string, Entry, StringHash, std::equal_to<>> terms_;
    std::map<std::string, Function, std::less<>> functions_;
    Formatter formatter_;
    bool use_isolating_ = true;
};

// The plural category ("zero", "one", "two", "few", "many", "other") of a number as it is shown (its
// options applied) in the memoizer's locale, or none when the locale has no plural rules.
std::optional<std::string> plural_category(const Number& number, Memoizer& memoizer);

}  // namespace qel_localization::fluent
