// Route texts: percent-encoding of the five bytes that structure a route, and lenient decoding.

#include <fmt/format.h>

#include "nav_state.hpp"
#include "qel/utf8.hpp"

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
    return qel::utf8_lossy(bytes);
}

template <class F>
void split_each(std::string_view text, char separator, F&& piece) {
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(separator, start);
        std::string_view part =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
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
