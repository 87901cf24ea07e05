// Route texts: percent-encoding of the five bytes that structure a route, and lenient decoding.

#include <fmt/format.h>

#include "nav_state.hpp"

namespace qel_core::nav {

namespace {

bool structural(char byte) { return byte == '%' || byte == '&' || byte == '/' || byte == '=' || byte == '?'; }

void encode_into(std::string& out, std::string_view text) {
    for (char byte : text) {
        if (structural(byte)) {
            out += fmt::format("%{:02X}", static_cast<unsigned char>(byte));
        } else {
            out.push_back(byte);
        }
    }
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void append_replacement(std::string& out) { out += "\xEF\xBF\xBD"; }

// Each maximal invalid subsequence becomes one U+FFFD, as lossy UTF-8 readers do.
std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        unsigned char lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        if (length == 0) {
            append_replacement(out);
            ++i;
            continue;
        }
        std::size_t taken = 1;
        bool valid = true;
        for (; taken < length; ++taken) {
            if (i + taken >= bytes.size()) {
                valid = false;
                break;
            }
            unsigned char next = static_cast<unsigned char>(bytes[i + taken]);
            unsigned char min = taken == 1 ? low : 0x80;
            unsigned char max = taken == 1 ? high : 0xBF;
            if (next < min || next > max) {
                valid = false;
                break;
            }
        }
        if (valid) {
            out.append(bytes.substr(i, length));
        } else {
            append_replacement(out);
        }
        i += taken;
    }
    return out;
}

std::string decode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hex_value(text[i + 1]);
            int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        bytes.push_back(text[i]);
    }
    return utf8_lossy(bytes);
}

template <class F>
void split_each(std::string_view text, char separator, F&& piece) {
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(separator, start);
        std::string_view part = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!part.empty()) piece(part);
        if (end == std::string_view::npos) return;
        start = end + 1;
    }
}

}  // namespace

Route parse_route(std::string_view text) {
    Route route;
    std::size_t question = text.find('?');
    std::string_view path = text.substr(0, question);
    std::string_view query = question == std::string_view::npos ? std::string_view{} : text.substr(question + 1);
    split_each(path, '/', [&](std::string_view segment) { route.segments.push_back(decode(segment)); });
    split_each(query, '&', [&](std::string_view pair) {
        std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos) {
            route.query.emplace_back(decode(pair), std::string());
        } else {
            route.query.emplace_back(decode(pair.substr(0, equals)), decode(pair.substr(equals + 1)));
        }
    });
    return route;
}

std::string format_route(const std::vector<std::string>& segments, const QueryPairs& query) {
    std::string out;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) out.push_back('/');
        encode_into(out, segments[i]);
    }
    if (!query.empty()) {
        out.push_back('?');
        for (std::size_t i = 0; i < query.size(); ++i) {
            if (i > 0) out.push_back('&');
            encode_into(out, query[i].first);
            out.push_back('=');
            encode_into(out, query[i].second);
        }
    }
    return out;
}

}  // namespace qel_core::nav
