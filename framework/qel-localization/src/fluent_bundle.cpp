#include "qel_localization/fluent_bundle.hpp"

#include <charconv>
#include <cmath>

#include "decimal.hpp"
#include "qel/panic.hpp"

namespace qel_localization::fluent {

std::optional<Number> Number::from_literal(std::string_view text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    Number number{value, {}};
    if (std::size_t dot = text.find('.'); dot != std::string_view::npos)
        number.options.minimum_fraction_digits = static_cast<unsigned>(text.size() - dot - 1);
    return number;
}

std::string Number::own_text() const {
    std::optional<detail::Decimal> decimal = detail::Decimal::from_double(value);
    if (!decimal) return std::isnan(value) ? "NaN" : (value < 0 ? "-inf" : "inf");
    if (options.minimum_fraction_digits)
        decimal->extend_to(-static_cast<int>(std::min(*options.minimum_fraction_digits, 20u)));
    return decimal->plain();
}

Value::Kind Value::copy(const Kind& kind) {
    if (const Custom* custom = std::get_if<Custom>(&kind)) return *custom ? (*custom)->duplicate() : Custom{};
    return std::visit(
        [](const auto& v) -> Kind {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Custom>) {
                return Custom{};
            } else {
                return v;
            }
        },
        kind);
}

void Memoizer::enter() {
    if (building_) qel::panic("qel-localization: formatter cache used while it builds a formatter");
    building_ = true;
}

namespace {
std::string tag_of(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::string tag = locale.toLanguageTag<std::string>(status);
    return U_SUCCESS(status) ? tag : std::string("und");
}
}  // namespace

Bundle::Bundle(const icu::Locale& locale) : memoizer_(std::make_unique<Memoizer>(locale, tag_of(locale))) {}

bool Bundle::add_function(const std::string& name, Function function) {
    return functions_.emplace(name, std::move(function)).second;
}

std::vector<std::string> Bundle::add_resource(std::shared_ptr<const Resource> resource) {
    std::vector<std::string> clashes;
    for (const Message& message : resource->messages) {
        if (!messages_.emplace(message.id, Entry{resource, &message, nullptr}).second)
            clashes.push_back("Message \"" + message.id + "\" is already defined");
    }
    for (const Term& term : resource->terms) {
        if (!terms_.emplace(term.id, Entry{resource, nullptr, &term}).second)
            clashes.push_back("Term \"-" + term.id + "\" is already defined");
    }
    return clashes;
}

const Message* Bundle::get_message(std::string_view id) const {
    auto it = messages_.find(id);
    return it == messages_.end() ? nullptr : it->second.message;
}

const Term* Bundle::get_term(std::string_view id) const {
    auto it = terms_.find(id);
    return it == terms_.end() ? nullptr : it->second.term;
}

const Function* Bundle::function(std::string_view name) const {
    auto it = functions_.find(name);
    return it == functions_.end() ? nullptr : &it->second;
}

}  // namespace qel_localization::fluent
