#pragma once
// The field rules of the feed document over parsed JSON values, for the parser and its tests.
// Objects are read into key-ordered maps that keep the last value of a repeated key.

#include "qel_piece_tollivar/feed.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace qel_piece_tollivar::feed {

using Json = nlohmann::json;

// The document's JSON, nesting at most 127 levels deep; a whole number beyond both 64-bit ranges
// becomes a fractional number. The error is the reader's message with its line and column.
std::expected<Json, std::string> read_json(std::string_view text);

// A JSON string, trimmed of Unicode white space, not empty, cut to 240 characters.
std::optional<std::string> clean_text(const Json* value);
// Up to 64 valid texts of an object, taken in key order.
TextByLocale parse_localized(const Json* value);
std::optional<std::string> parse_https_url(const Json* value);
std::optional<StoreLink> parse_store_link(const Json* value);

struct DateField {
    enum class Outcome : std::uint8_t { Absent, Date, Invalid };
    Outcome outcome = Outcome::Absent;
    std::string date;
};
DateField parse_date(const Json& entry, std::string_view key);

std::optional<FeedApp> parse_app(const Json& value);
std::optional<Announcement> parse_announcement(const Json& value);

// The member named `key` of an object, or null for a missing member or a value that is no object.
const Json* member(const Json& object, std::string_view key);

}  // namespace qel_piece_tollivar::feed
