#include "qel_piece_tollivar/feed.hpp"

#include <charconv>
#include <limits>
#include <utility>

#include "qel/ascii.hpp"
#include "qel/utf8.hpp"
#include "qel_json/reader.hpp"
#include "qel_piece_tollivar/feed_json.hpp"

namespace qel_piece_tollivar {

std::string normalise_id(std::string_view id) {
    std::string out;
    out.reserve(id.size());
    for (char c : id) {
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c - 'A' + 'a');
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += c;
        }
    }
    return out;
}

namespace feed {

namespace {

// One scalar value of a well-formed UTF-8 text and its length in bytes.
struct FeedScalar {
    char32_t value = 0;
    std::size_t length = 1;
};

FeedScalar feed_scalar_at(std::string_view text, std::size_t at) {
    std::size_t length = qel::utf8_sequence_length(text, at);
    if (length == 0) return {0xFFFD, 1};
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    char32_t value = 0;
    switch (length) {
        case 1:
            value = byte(0);
            break;
        case 2:
            value = ((byte(0) & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
            break;
        case 3:
            value = ((byte(0) & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
            break;
        default:
            value =
                ((byte(0) & 0x07u) << 18) | ((byte(1) & 0x3Fu) << 12) | ((byte(2) & 0x3Fu) << 6) | (byte(3) & 0x3Fu);
            break;
    }
    return {value, length};
}

bool is_feed_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_feed_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

std::string_view trim_feed_white_space(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        FeedScalar scalar = feed_scalar_at(text, start);
        if (!is_feed_white_space(scalar.value)) break;
        start += scalar.length;
    }
    // Walk forward so multi-byte characters are measured from their start; remember where the last
    // character that is not white space ends.
    std::size_t end = start;
    for (std::size_t at = start; at < text.size();) {
        FeedScalar scalar = feed_scalar_at(text, at);
        at += scalar.length;
        if (!is_feed_white_space(scalar.value)) end = at;
    }
    return text.substr(start, end - start);
}

// Whether the integer token at `at` fits one of the two 64-bit ranges.
bool integer_token_fits(std::string_view text, std::size_t at) {
    std::size_t end = at;
    if (end < text.size() && text[end] == '-') ++end;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    const char* first = text.data() + at;
    const char* last = text.data() + end;
    if (*first == '-') {
        std::int64_t value = 0;
        return std::from_chars(first, last, value).ec == std::errc();
    }
    std::uint64_t value = 0;
    return std::from_chars(first, last, value).ec == std::errc();
}

Json read_feed_value(qel_json::Reader& reader, std::string_view text) {
    switch (reader.peek()) {
        case qel_json::Kind::Null:
            reader.read_null();
            return nullptr;
        case qel_json::Kind::Boolean:
            return reader.read_bool();
        case qel_json::Kind::Integer:
            if (!integer_token_fits(text, reader.value_offset())) return reader.read_double();
            return std::visit([](auto number) { return Json(number); }, reader.read_wide_integer());
        case qel_json::Kind::Float:
            return reader.read_double();
        case qel_json::Kind::String:
            return reader.read_string();
        case qel_json::Kind::Array: {
            Json array = Json::array();
            reader.begin_array();
            while (reader.next_element()) array.push_back(read_feed_value(reader, text));
            return array;
        }
        case qel_json::Kind::Object: {
            Json object = Json::object();
            reader.begin_object();
            while (std::optional<std::string> name = reader.next_member()) {
                object[std::move(*name)] = read_feed_value(reader, text);
            }
            return object;
        }
    }
    return nullptr;
}

// The schema when it is a non-negative whole number.
std::optional<std::uint64_t> schema_number(const Json* value) {
    if (value == nullptr || !value->is_number_integer()) return std::nullopt;
    if (value->is_number_unsigned()) return value->get<std::uint64_t>();
    std::int64_t number = value->get<std::int64_t>();
    if (number < 0) return std::nullopt;
    return static_cast<std::uint64_t>(number);
}

}  // namespace

const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::expected<Json, std::string> read_json(std::string_view text) {
    qel_json::ReadOptions options;
    options.max_depth = 127;
    // A repeated key is the document's business: its last value counts.
    options.unique_names = false;
    qel_json::Reader reader(text, options);
    try {
        Json value = read_feed_value(reader, text);
        reader.finish();
        return value;
    } catch (qel_json::detail::ReadFailure& failure) {
        return std::unexpected(std::move(failure.error.message));
    }
}

std::optional<std::string> clean_text(const Json* value) {
    if (value == nullptr || !value->is_string()) return std::nullopt;
    std::string_view trimmed = trim_feed_white_space(value->get_ref<const std::string&>());
    if (trimmed.empty()) return std::nullopt;
    std::size_t at = 0;
    for (std::size_t count = 0; at < trimmed.size() && count < kMaxTextCharacters; ++count) {
        at += feed_scalar_at(trimmed, at).length;
    }
    return std::string(trimmed.substr(0, at));
}

TextByLocale parse_localized(const Json* value) {
    TextByLocale texts;
    if (value == nullptr || !value->is_object()) return texts;
    // The map's members are already in byte order of their keys.
    for (auto it = value->begin(); it != value->end() && texts.size() < kMaxLocalizedEntries; ++it) {
        if (std::optional<std::string> text = clean_text(&it.value())) texts.emplace(it.key(), std::move(*text));
    }
    return texts;
}

std::optional<std::string> parse_https_url(const Json* value) {
    if (value == nullptr || !value->is_string()) return std::nullopt;
    const std::string& url = value->get_ref<const std::string&>();
    constexpr std::string_view kScheme = "https://";
    if (url.size() > kMaxUrlBytes || !url.starts_with(kScheme)) return std::nullopt;
    std::string_view rest = std::string_view(url).substr(kScheme.size());
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
    for (std::size_t at = 0; at < url.size();) {
        FeedScalar scalar = feed_scalar_at(url, at);
        if (is_feed_white_space(scalar.value) || is_feed_control(scalar.value)) return std::nullopt;
        at += scalar.length;
    }
    return url;
}

std::optional<StoreLink> parse_store_link(const Json* value) {
    if (value == nullptr || !value->is_object()) return std::nullopt;
    std::optional<std::string> store = parse_https_url(member(*value, "store"));
    if (!store) return std::nullopt;
    return StoreLink{std::move(*store), clean_text(member(*value, "id"))};
}

DateField parse_date(const Json& entry, std::string_view key) {
    const Json* value = member(entry, key);
    if (value == nullptr || value->is_null()) return {};
    std::optional<std::string> text = clean_text(value);
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!text || text->size() != 10) return {DateField::Outcome::Invalid, {}};
    for (std::size_t i = 0; i < 10; ++i) {
        bool ok = (i == 4 || i == 7) ? (*text)[i] == '-' : digit((*text)[i]);
        if (!ok) return {DateField::Outcome::Invalid, {}};
    }
    return {DateField::Outcome::Date, std::move(*text)};
}

std::optional<FeedApp> parse_app(const Json& value) {
    FeedApp app;
    std::optional<std::string> token = clean_text(member(value, "token"));
    if (!token) return std::nullopt;
    app.token = std::move(*token);
    app.name = parse_localized(member(value, "name"));
    if (app.name.empty()) return std::nullopt;
    if (std::optional<std::string> locale = clean_text(member(value, "locale"))) app.locale = std::move(*locale);
    app.summary = parse_localized(member(value, "summary"));
    app.icon = parse_https_url(member(value, "icon"));
    app.page = parse_https_url(member(value, "page"));
    app.ios = parse_store_link(member(value, "ios"));
    app.android = parse_store_link(member(value, "android"));
    if (!app.page && !app.ios && !app.android) return std::nullopt;
    return app;
}

std::optional<Announcement> parse_announcement(const Json& value) {
    Announcement announcement;
    announcement.title = parse_localized(member(value, "title"));
    if (announcement.title.empty()) return std::nullopt;
    std::optional<std::string> id = clean_text(member(value, "id"));
    if (!id) return std::nullopt;
    announcement.id = std::move(*id);
    announcement.body = parse_localized(member(value, "body"));
    announcement.url = parse_https_url(member(value, "url"));
    if (const Json* platforms = member(value, "platforms"); platforms != nullptr && platforms->is_array()) {
        for (const Json& item : *platforms) {
            if (std::optional<std::string> text = clean_text(&item)) announcement.platforms.push_back(std::move(*text));
        }
    }
    for (auto [key, slot] : {std::pair{"from", &announcement.from}, std::pair{"until", &announcement.until}}) {
        DateField date = parse_date(value, key);
        if (date.outcome == DateField::Outcome::Invalid) return std::nullopt;
        if (date.outcome == DateField::Outcome::Date) *slot = std::move(date.date);
    }
    return announcement;
}

std::expected<Feed, std::string> parse_feed(std::string_view document) {
    std::expected<Json, std::string> root = read_json(document);
    if (!root) return std::unexpected("not JSON: " + root.error());
    std::optional<std::uint64_t> schema = schema_number(member(*root, "schema"));
    if (schema != 1u) {
        std::string found = schema ? "Some(" + std::to_string(*schema) + ")" : std::string("None");
        return std::unexpected("schema " + found + ", expected 1");
    }
    const Json* apps = member(*root, "apps");
    if (apps == nullptr || !apps->is_array()) return std::unexpected(std::string("no apps array"));
    Feed feed;
    for (const Json& entry : *apps) {
        if (feed.apps.size() >= kMaxApps) break;
        if (std::optional<FeedApp> app = parse_app(entry)) feed.apps.push_back(std::move(*app));
    }
    if (const Json* announcements = member(*root, "announcements"); announcements && announcements->is_array()) {
        for (const Json& entry : *announcements) {
            if (feed.announcements.size() >= kMaxAnnouncements) break;
            if (std::optional<Announcement> item = parse_announcement(entry)) {
                feed.announcements.push_back(std::move(*item));
            }
        }
    }
    return feed;
}

std::expected<Feed, std::string> parse_feed(std::span<const std::uint8_t> document) {
    return parse_feed(std::string_view(reinterpret_cast<const char*>(document.data()), document.size()));
}

bool announcement_visible(const Announcement& announcement, std::string_view platform, std::string_view today) {
    if (!announcement.platforms.empty()) {
        bool named = false;
        for (const std::string& entry : announcement.platforms) named = named || qel::ascii_iequals(entry, platform);
        if (!named) return false;
    }
    if (announcement.from && std::string_view(*announcement.from) > today) return false;
    if (announcement.until && std::string_view(*announcement.until) < today) return false;
    return true;
}

std::vector<const Announcement*> linux_announcements(const std::vector<Announcement>& announcements,
                                                     std::string_view today) {
    std::vector<const Announcement*> visible;
    for (const Announcement& announcement : announcements) {
        if (announcement_visible(announcement, "linux", today)) visible.push_back(&announcement);
    }
    return visible;
}

bool is_this_app(const FeedApp& app, std::string_view running_app_id) {
    const std::string running = normalise_id(running_app_id);
    if (app.ios && app.ios->id && normalise_id(*app.ios->id) == running) return true;
    if (app.android && app.android->id && normalise_id(*app.android->id) == running) return true;
    return normalise_id(std::string(kAppIdPrefix) + app.token) == running;
}

std::vector<const FeedApp*> apps_for_platform(const std::vector<FeedApp>& apps, StorePlatform platform,
                                              std::string_view running_app_id) {
    std::vector<const FeedApp*> listed;
    for (const FeedApp& app : apps) {
        bool has_link = platform == StorePlatform::Ios       ? app.ios.has_value()
                        : platform == StorePlatform::Android ? app.android.has_value()
                                                             : true;
        if (has_link && !is_this_app(app, running_app_id)) listed.push_back(&app);
    }
    return listed;
}

}  // namespace feed
}  // namespace qel_piece_tollivar
