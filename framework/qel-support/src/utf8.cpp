#include "qel/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace qel {

namespace {

struct LeadRule {
    std::size_t length;  // 0: never starts a sequence
    unsigned char low;   // allowed range of the second byte
    unsigned char high;
};

// The second byte's range carries the rules against overlong forms (E0, F0), surrogates (ED) and
// values above U+10FFFF (F4); every later byte is a plain continuation byte.
LeadRule lead_rule(unsigned char lead) {
    if (lead < 0x80) return {1, 0, 0};
    if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
    if (lead == 0xE0) return {3, 0xA0, 0xBF};
    if (lead == 0xED) return {3, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
    if (lead == 0xF0) return {4, 0x90, 0xBF};
    if (lead == 0xF4) return {4, 0x80, 0x8F};
    if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
    return {0, 0, 0};
}

// How many bytes from `at` belong to the sequence: its length when well-formed, else the length of
// its maximal subpart (at least 1). `complete` says which.
std::size_t scan(std::string_view text, std::size_t at, bool& complete) {
    LeadRule rule = lead_rule(static_cast<unsigned char>(text[at]));
    complete = false;
    if (rule.length == 0) return 1;
    std::size_t taken = 1;
    for (; taken < rule.length; ++taken) {
        if (at + taken >= text.size()) return taken;
        auto next = static_cast<unsigned char>(text[at + taken]);
        unsigned char low = taken == 1 ? rule.low : 0x80;
        unsigned char high = taken == 1 ? rule.high : 0xBF;
        if (next < low || next > high) return taken;
    }
    complete = true;
    return taken;
}

}  // namespace

std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    bool complete = false;
    std::size_t taken = scan(text, at, complete);
    return complete ? taken : 0;
}

namespace {

// Where the run of ASCII bytes from `at` ends. Most text checked here is ASCII, and stores and
// messages run to many megabytes, so runs are skipped without decoding them byte by byte.
std::size_t ascii_run_end(std::string_view bytes, std::size_t at) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    // Eight bytes at a time while no byte of them has its top bit set.
    for (std::uint64_t word; at + sizeof word <= size; at += sizeof word) {
        std::memcpy(&word, data + at, sizeof word);
        if (word & 0x8080808080808080u) break;
    }
    while (at < size && data[at] < 0x80) ++at;
    return at;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t i = ascii_run_end(bytes, 0); i < bytes.size(); i = ascii_run_end(bytes, i)) {
        std::size_t n = utf8_sequence_length(bytes, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        if (std::size_t end = ascii_run_end(bytes, i); end != i) {
            out.append(bytes.substr(i, end - i));
            i = end;
            continue;
        }
        bool complete = false;
        std::size_t taken = scan(bytes, i, complete);
        if (complete) {
            out.append(bytes.substr(i, taken));
        } else {
            out += "\xEF\xBF\xBD";
        }
        i += taken;
    }
    return out;
}

void append_utf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace qel
