#include "charades/decks.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace charades {

namespace detail {
// The deck texts the build embeds from decks/<locale>/<id>.txt (deck_texts.cpp, generated).
std::span<const DeckLocale> embedded_decks();
}  // namespace detail

namespace {

constexpr std::array<std::string_view, 21> kDeckRanks = {
    "animals", "food",       "act-it-out",   "household", "jobs",       "sports",         "places",
    "movies",  "characters", "history",      "music",     "science",    "kids",           "myths",
    "hobbies", "sayings",    "celebrations", "feelings",  "technology", "getting-around", "wardrobe",
};

constexpr std::array<std::string_view, 11> kTwoLetterCodes = {"ar", "de", "en", "es", "fr", "hi",
                                                              "id", "it", "ja", "ko", "ru"};
constexpr std::array<std::string_view, 2> kRegionCodes = {"pt-BR", "zh-CN"};

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::string_view match_code(std::string_view candidate) {
    if (candidate.size() == 2) {
        for (std::string_view code : kTwoLetterCodes) {
            if (equal_ignoring_case(candidate, code)) return code;
        }
    } else if (candidate.size() == 5) {
        for (std::string_view code : kRegionCodes) {
            if (equal_ignoring_case(candidate, code)) return code;
        }
    }
    return {};
}

// The length of the Unicode white space character starting at `at`, 0 when there is none there.
std::size_t white_space_at(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char c = byte(at);
    if (c == ' ' || (c >= 0x09 && c <= 0x0d)) return 1;
    std::size_t left = text.size() - at;
    if (c == 0xc2 && left >= 2 && (byte(at + 1) == 0x85 || byte(at + 1) == 0xa0)) return 2;
    if (c == 0xe1 && left >= 3 && byte(at + 1) == 0x9a && byte(at + 2) == 0x80) return 3;
    if (c == 0xe2 && left >= 3) {
        unsigned char b1 = byte(at + 1);
        unsigned char b2 = byte(at + 2);
        if (b1 == 0x80 && (b2 <= 0x8a || b2 == 0xa8 || b2 == 0xa9 || b2 == 0xaf)) return 3;
        if (b1 == 0x81 && b2 == 0x9f) return 3;
    }
    if (c == 0xe3 && left >= 3 && byte(at + 1) == 0x80 && byte(at + 2) == 0x80) return 3;
    return 0;
}

// The length of the white space character that ends at `end`, 0 when there is none.
std::size_t white_space_before(std::string_view text, std::size_t end) {
    for (std::size_t length = 1; length <= 3 && length <= end; ++length) {
        if (white_space_at(text, end - length) == length) return length;
    }
    return 0;
}

std::string_view trim(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t n = white_space_at(text, start);
        if (n == 0) break;
        start += n;
    }
    std::size_t end = text.size();
    while (end > start) {
        std::size_t n = white_space_before(text, end);
        if (n == 0) break;
        end -= n;
    }
    return text.substr(start, end - start);
}

}  // namespace

std::span<const DeckLocale> deck_table() { return detail::embedded_decks(); }

std::string_view deck_locale(std::string_view tag) {
    std::string copy(tag);
    std::replace(copy.begin(), copy.end(), '_', '-');
    std::string_view base = copy;
    if (std::size_t extension = base.find("-u-"); extension != std::string_view::npos) base = base.substr(0, extension);
    std::string_view language = base.substr(0, base.find('-'));
    if (std::string_view code = match_code(base); !code.empty()) return code;
    if (std::string_view code = match_code(language); !code.empty()) return code;
    return "en";
}

Deck parse_deck(std::string_view id, std::string_view text) {
    Deck deck;
    deck.id = id;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        bool last = end == std::string_view::npos;
        std::string_view line = text.substr(at, (last ? text.size() : end) - at);
        at = last ? text.size() + 1 : end + 1;
        line = trim(line);
        if (line.empty()) continue;
        if (line.front() != '#') {
            deck.words.emplace_back(line);
            continue;
        }
        std::string_view directive = trim(line.substr(1));
        if (directive.starts_with("title:")) {
            deck.title = std::string(trim(directive.substr(6)));
        } else if (directive.starts_with("blurb:")) {
            deck.blurb = std::string(trim(directive.substr(6)));
        }
    }
    if (deck.title.empty()) deck.title = std::string(id);
    return deck;
}

std::size_t deck_rank(std::string_view id) {
    auto found = std::find(kDeckRanks.begin(), kDeckRanks.end(), id);
    return static_cast<std::size_t>(found - kDeckRanks.begin());
}

bool deck_id_before(std::string_view a, std::string_view b) {
    std::size_t rank_a = deck_rank(a);
    std::size_t rank_b = deck_rank(b);
    if (rank_a != rank_b) return rank_a < rank_b;
    // string_view compares bytes as unsigned characters, a proper prefix first.
    return a < b;
}

bool deck_before(const Deck& a, const Deck& b) { return deck_id_before(a.id, b.id); }

std::vector<Deck> load_decks(std::string_view code) {
    std::vector<Deck> decks;
    for (const DeckLocale& locale : deck_table()) {
        if (locale.code != code) continue;
        decks.reserve(locale.decks.size());
        for (const DeckSource& source : locale.decks) decks.push_back(parse_deck(source.id, source.text));
    }
    std::stable_sort(decks.begin(), decks.end(), deck_before);
    return decks;
}

}  // namespace charades
