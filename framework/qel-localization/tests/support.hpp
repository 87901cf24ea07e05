#pragma once
// Helpers shared by the package's tests.

#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <unicode/locid.h>

#include "qel_localization/fluent_bundle.hpp"
#include "qel_localization/number.hpp"
#include "qel_localization/pseudo.hpp"

namespace qel_localization::testing {

// A bundle set up like the localizer's: the locale's formatter, NUMBER and DATETIME.
inline std::unique_ptr<fluent::Bundle> bundle_for(std::string_view tag, std::string_view ftl,
                                                  std::vector<fluent::ParseError>* errors = nullptr) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale =
        icu::Locale::forLanguageTag(icu::StringPiece(tag.data(), static_cast<int32_t>(tag.size())), status);
    auto bundle = std::make_unique<fluent::Bundle>(locale);
    bundle->set_formatter(format_number);
    bundle->add_function("NUMBER", number_function);
    bundle->add_function("DATETIME", datetime_function);
    fluent::ParseResult parsed = fluent::parse(ftl);
    if (errors != nullptr) *errors = parsed.errors;
    bundle->add_resource(parsed.resource);
    return bundle;
}

// Formats message `id` (or "id.attribute"); "<none>" when it has no such pattern.
inline std::string format(const fluent::Bundle& bundle, std::string_view id, const fluent::NamedValues& args = {},
                          std::vector<std::string>* errors = nullptr) {
    std::size_t dot = id.find('.');
    const fluent::Message* message = bundle.get_message(id.substr(0, dot));
    if (message == nullptr) return "<none>";
    const fluent::Pattern* pattern = dot == std::string_view::npos ? (message->value ? &*message->value : nullptr)
                                                                   : message->attribute(id.substr(dot + 1));
    if (pattern == nullptr) return "<none>";
    std::vector<std::string> local;
    return bundle.format_pattern(*pattern, &args, errors != nullptr ? *errors : local);
}

// Runs `body` on a new thread, which starts with no localizer and an empty reactive runtime.
template <class F>
void on_fresh_thread(F&& body) {
    std::thread thread([&] { body(); });
    thread.join();
}

}  // namespace qel_localization::testing
