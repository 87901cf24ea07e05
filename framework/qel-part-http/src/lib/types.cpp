#include "qel_part_http/types.hpp"

#include "qel/ascii.hpp"

#include <algorithm>
#include <array>

#include <fmt/core.h>

namespace qel_part_http {

namespace {

constexpr std::array<std::string_view, 15> kMethodTexts = {
    "GET",       "POST",  "PUT",  "DELETE", "PATCH", "HEAD",   "OPTIONS", "PROPFIND",
    "PROPPATCH", "MKCOL", "COPY", "MOVE",   "LOCK",  "UNLOCK", "REPORT",
};

// The length of the white-space character that `text` starts with, 0 when it starts with none.
std::size_t leading_space_length(std::string_view text) {
    if (text.empty()) return 0;
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char first = byte(0);
    if (first == ' ' || (first >= 9 && first <= 13)) return 1;
    if (text.size() >= 2 && first == 0xC2 && (byte(1) == 0x85 || byte(1) == 0xA0)) return 2;
    if (text.size() < 3) return 0;
    unsigned code = ((first & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
    if ((first & 0xF0) != 0xE0 || (byte(1) & 0xC0) != 0x80 || (byte(2) & 0xC0) != 0x80) return 0;
    bool space = code == 0x1680 || (code >= 0x2000 && code <= 0x200A) || code == 0x2028 || code == 0x2029 ||
                 code == 0x202F || code == 0x205F || code == 0x3000;
    return space ? 3 : 0;
}

// The length of the white-space character that `text` ends with, 0 when it ends with none.
std::size_t trailing_space_length(std::string_view text) {
    for (std::size_t length : {1u, 2u, 3u}) {
        if (text.size() < length) break;
        if (leading_space_length(text.substr(text.size() - length)) == length) return length;
    }
    return 0;
}

bool header_named(const Header& header, std::initializer_list<std::string_view> names) {
    return std::ranges::any_of(names, [&](std::string_view name) { return ascii_iequals(header.first, name); });
}

}  // namespace

std::string_view method_text(Method method) { return kMethodTexts.at(static_cast<std::size_t>(method)); }

std::string_view path_condition_text(PathCondition condition) {
    return condition == PathCondition::Expensive ? "Expensive" : "Constrained";
}

Error Error::network_restricted(PathCondition condition) {
    Error error(Kind::NetworkRestricted);
    error.condition_ = condition;
    return error;
}

Error Error::status(std::uint16_t code) {
    Error error(Kind::Status);
    error.status_ = code;
    return error;
}

Error Error::body_too_large(std::uint64_t limit) {
    Error error(Kind::BodyTooLarge);
    error.limit_ = limit;
    return error;
}

std::string error_message(const Error& error) {
    switch (error.kind()) {
        case Error::Kind::BadUrl:
            return fmt::format("bad url: {}", error.text());
        case Error::Kind::Timeout:
            return "request timed out";
        case Error::Kind::Dns:
            return "host name resolution failed";
        case Error::Kind::Connect:
            return "connection failed";
        case Error::Kind::NetworkRestricted:
            return fmt::format("network restricted ({})", path_condition_text(error.condition()));
        case Error::Kind::Tls:
            return fmt::format("TLS failure: {}", error.text());
        case Error::Kind::Io:
            return error.text();
        case Error::Kind::Cancelled:
            return "request cancelled";
        case Error::Kind::Unsupported:
            return "not supported on this platform";
        case Error::Kind::TooManyRedirects:
            return "too many redirects";
        case Error::Kind::Status:
            return fmt::format("unexpected status {}", error.status_code());
        case Error::Kind::BodyTooLarge:
            return fmt::format("response exceeds {} bytes", error.limit());
    }
    return {};
}

std::string error_debug(const Error& error) {
    switch (error.kind()) {
        case Error::Kind::BadUrl:
            return fmt::format("BadUrl({:?})", error.text());
        case Error::Kind::Timeout:
            return "Timeout";
        case Error::Kind::Dns:
            return "Dns";
        case Error::Kind::Connect:
            return "Connect";
        case Error::Kind::NetworkRestricted:
            return fmt::format("NetworkRestricted({})", path_condition_text(error.condition()));
        case Error::Kind::Tls:
            return fmt::format("Tls({:?})", error.text());
        case Error::Kind::Io:
            return fmt::format("Io({:?})", error.text());
        case Error::Kind::Cancelled:
            return "Cancelled";
        case Error::Kind::Unsupported:
            return "Unsupported";
        case Error::Kind::TooManyRedirects:
            return "TooManyRedirects";
        case Error::Kind::Status:
            return fmt::format("Status({})", error.status_code());
        case Error::Kind::BodyTooLarge:
            return fmt::format("BodyTooLarge {{ limit: {} }}", error.limit());
    }
    return {};
}

SharedReader make_reader_slot(std::unique_ptr<BodyReader> reader) {
    auto slot = std::make_shared<ReaderSlot>();
    slot->reader = std::move(reader);
    return slot;
}

Request& Request::header(std::string_view name, std::string_view value) {
    headers.emplace_back(std::string(name), std::string(value));
    return *this;
}

Request& Request::conditional(const Validators& validators) {
    if (method != Method::GET && method != Method::HEAD) return *this;
    std::erase_if(headers, [](const Header& header) { return !header_is_not_conditional(header); });
    if (validators.etag && validator_usable(*validators.etag)) {
        headers.emplace_back("If-None-Match", std::string(trim(*validators.etag)));
    }
    if (validators.last_modified && validator_usable(*validators.last_modified)) {
        headers.emplace_back("If-Modified-Since", std::string(trim(*validators.last_modified)));
    }
    return *this;
}

std::optional<std::string> Response::header(std::string_view name) const {
    const std::string* value = find_header(headers, name);
    if (value == nullptr) return std::nullopt;
    return *value;
}

bool validator_usable(std::string_view value) {
    std::string_view trimmed = trim(value);
    if (trimmed.empty() || trimmed.size() > 8192) return false;
    return std::ranges::none_of(trimmed, [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte < 32 || byte == 127;
    });
}

Validators Validators::from_response(const Response& response, const Validators& previous) {
    auto read = [&](std::string_view name) -> std::optional<std::string> {
        const std::string* value = find_header(response.headers, name);
        if (value == nullptr || !validator_usable(*value)) return std::nullopt;
        return std::string(trim(*value));
    };
    std::optional<std::string> etag = read("etag");
    std::optional<std::string> last_modified = read("last-modified");
    if (response.status == 304) {
        return Validators{etag ? etag : previous.etag, last_modified ? last_modified : previous.last_modified};
    }
    if (response.status >= 200 && response.status <= 299) return Validators{etag, last_modified};
    return previous;
}

bool Validators::is_empty() const {
    return !(etag && validator_usable(*etag)) && !(last_modified && validator_usable(*last_modified));
}

std::uint64_t wire_body_length(const WireBody& body) {
    if (const auto* shared = std::get_if<SharedBody>(&body)) return shared->bytes ? shared->bytes->size() : 0;
    if (const auto* file = std::get_if<FileWireBody>(&body)) return file->length;
    if (const auto* stream = std::get_if<StreamBody>(&body)) return stream->length.value_or(0);
    return 0;
}

bool ascii_iequals(std::string_view a, std::string_view b) { return qel::ascii_iequals(a, b); }

std::string ascii_lower(std::string_view text) { return qel::ascii_lower(text); }

std::string_view trim(std::string_view text) {
    while (std::size_t length = leading_space_length(text)) text.remove_prefix(length);
    while (std::size_t length = trailing_space_length(text)) text.remove_suffix(length);
    return text;
}

const std::string* find_header(const Headers& headers, std::string_view name) {
    for (const Header& header : headers) {
        if (ascii_iequals(header.first, name)) return &header.second;
    }
    return nullptr;
}

bool header_is_not_conditional(const Header& header) {
    return !header_named(header, {"if-none-match", "if-modified-since"});
}

bool header_is_not_content(const Header& header) { return !header_named(header, {"content-length", "content-type"}); }

bool header_is_not_credential(const Header& header) {
    return !header_named(header, {"cookie", "authorization", "proxy-authorization"});
}

}  // namespace qel_part_http
