#include "qel_spec/markdown.hpp"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "qel_spec/text.hpp"

namespace qel_spec {

namespace {

// Every span attempt opens one level of recursion, so the depth is capped; deeper markers are
// ordinary characters.
constexpr std::size_t kMaxDepth = 32;
// A failed attempt is undone and the scan goes on, so adversarial text could rescan the rest of
// the input many times over; past this many steps the text is refused.
constexpr std::size_t kBaseStepBudget = 2'000'000;
constexpr std::size_t kStepsPerByte = 32;
// Making a run costs more than scanning a character; runs are charged at this many steps.
constexpr std::size_t kStepsPerRun = 16;

enum Flag : std::uint8_t { kStrong = 1, kEmphasis = 2, kCode = 4, kStrike = 8 };

// Closing markers, numbered for the memo of failed attempts.
constexpr std::string_view kClosers[] = {"", "**", "__", "*", "_", "`", "~~", "]"};

std::uint8_t closer_id(std::string_view marker) {
    for (std::uint8_t i = 1; i < std::size(kClosers); ++i) {
        if (kClosers[i] == marker) return i;
    }
    return 0;
}

bool is_ascii_punctuation(char c) {
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

struct Level {
    std::uint8_t flags = 0;
    const std::string* link = nullptr;  // the address of the enclosing link, owned by its frame
    std::uint8_t closer = 0;            // 0 for the outermost level
    std::size_t depth = 0;
    std::size_t pending_start = 0;
};

class Parser {
public:
    Parser(std::string_view input, const TextStyle& font)
        : input_(input), budget_(kBaseStepBudget + kStepsPerByte * input.size()) {
        font_.font = font.font;
        font_.custom_size = font.custom_size;
        font_.family = font.family;
        // Links look ahead for "]" and ")"; answering from tables keeps a text of many "[" linear.
        if (input.find('[') != std::string_view::npos) {
            next_bracket_ = next_positions(']');
            next_paren_ = next_positions(')');
        }
    }

    bool run() {
        Level outer;
        parse_level(outer);
        return !exhausted_;
    }

    std::string take_text() { return std::move(out_); }
    std::vector<TextRun> take_runs() { return std::move(runs_); }

private:
    // Scans until the level's closing marker (true) or the end of the input (false, unless this is
    // the outermost level).
    bool parse_level(Level& level) {
        level.pending_start = out_.size();
        std::string_view closer = kClosers[level.closer];
        while (cursor_ < input_.size()) {
            if (!spend()) return false;
            if (!closer.empty() && input_.substr(cursor_).starts_with(closer)) {
                cursor_ += closer.size();
                finish(level);
                return true;
            }
            char c = input_[cursor_];
            if (c == '\\' && cursor_ + 1 < input_.size() && is_ascii_punctuation(input_[cursor_ + 1])) {
                out_.push_back(input_[cursor_ + 1]);
                cursor_ += 2;
                continue;
            }
            if ((level.flags & kCode) != 0) {
                copy_character();
                continue;
            }
            char next = cursor_ + 1 < input_.size() ? input_[cursor_ + 1] : '\0';
            switch (c) {
                case '*':
                case '_':
                    if (next == c) {
                        try_span(level, c == '*' ? "**" : "__", kStrong);
                    } else {
                        try_span(level, c == '*' ? "*" : "_", kEmphasis);
                    }
                    break;
                case '`':
                    try_span(level, "`", kCode);
                    break;
                case '~':
                    if (next == '~') {
                        try_span(level, "~~", kStrike);
                    } else {
                        copy_character();
                    }
                    break;
                case '[':
                    try_link(level);
                    break;
                default:
                    copy_character();
            }
        }
        finish(level);
        return level.closer == 0;
    }

    void try_span(Level& level, std::string_view marker, Flag flag) {
        Level inner{static_cast<std::uint8_t>(level.flags | flag), level.link, closer_id(marker), level.depth + 1};
        std::size_t start = cursor_;
        if (attempt(level, inner, start + marker.size(), [] { return true; })) return;
        cursor_ = start;
        copy_character();  // the marker's first character, which is ASCII
    }

    void try_link(Level& level) {
        std::size_t open = cursor_;
        std::optional<Target> target = link_target(next_bracket_[open + 1]);
        if (!target) {
            copy_character();
            return;
        }
        // A link inside a link keeps the outer address.
        std::string address = target->address;
        const std::string* link = level.link != nullptr ? level.link : &address;
        Level inner{level.flags, link, closer_id("]"), level.depth + 1};
        std::size_t runs_before = runs_.size();
        if (attempt(level, inner, open + 1, [&] { return settle_link(*target, runs_before, level.link == nullptr); })) {
            return;
        }
        cursor_ = open;
        copy_character();
    }

    struct Target {
        std::size_t close_bracket;
        std::size_t close_paren;
        std::string address;
    };

    // The "](address)" whose "]" stands at `close_bracket`: "(" right after it and a ")" later.
    std::optional<Target> link_target(std::size_t close_bracket) const {
        if (close_bracket >= input_.size() || close_bracket + 1 >= input_.size() || input_[close_bracket + 1] != '(') {
            return std::nullopt;
        }
        std::size_t close_paren = next_paren_[close_bracket + 2];
        if (close_paren >= input_.size()) return std::nullopt;
        std::string_view address = input_.substr(close_bracket + 2, close_paren - close_bracket - 2);
        return Target{close_bracket, close_paren, std::string(trim_unicode_space(address))};
    }

    // The link text closed at the "]" before the cursor. Usually that is the first "]" the look-ahead
    // found; when a nested link or a code span hid that one, the address is the one after the "]"
    // that really closed, so no text is scanned twice.
    bool settle_link(const Target& first, std::size_t runs_before, bool outermost_link) {
        std::size_t closed_at = cursor_ - 1;
        if (closed_at == first.close_bracket) {
            cursor_ = first.close_paren + 1;
            return true;
        }
        std::optional<Target> actual = link_target(closed_at);
        if (!actual) return false;
        if (outermost_link) {
            for (std::size_t i = runs_before; i < runs_.size(); ++i) runs_[i].link = actual->address;
        }
        cursor_ = actual->close_paren + 1;
        return true;
    }

    std::vector<std::size_t> next_positions(char c) const {
        std::vector<std::size_t> next(input_.size() + 2, std::string_view::npos);
        for (std::size_t i = input_.size(); i-- > 0;) next[i] = input_[i] == c ? i : next[i + 1];
        return next;
    }

    // Runs `inner` from `from`; on success the text of `outer` before it becomes a run, on failure
    // everything the attempt wrote is undone.
    template <class Settle>
    bool attempt(Level& outer, Level& inner, std::size_t from, Settle&& settle) {
        std::size_t output_before = out_.size();
        std::size_t runs_before = runs_.size();
        std::uint64_t key = memo_key(from, inner);
        bool ok = false;
        if (inner.depth <= kMaxDepth && !failed_.contains(key)) {
            cursor_ = from;
            ok = parse_level(inner) && settle();
            if (!ok && !exhausted_) failed_.insert(key);
        }
        if (ok) {
            emit(outer, outer.pending_start, output_before);
            outer.pending_start = out_.size();
            return true;
        }
        out_.resize(output_before);
        runs_.resize(runs_before);
        return false;
    }

    // Whether an attempt succeeds depends only on where it starts, its flags, its closing marker
    // and its depth (the cap), never on the address of a link.
    static std::uint64_t memo_key(std::size_t from, const Level& level) {
        return ((std::uint64_t{from} * (kMaxDepth + 2) + level.depth) * 16 + level.flags) * 8 + level.closer;
    }

    void finish(const Level& level) { emit(level, level.pending_start, out_.size()); }

    void emit(const Level& level, std::size_t start, std::size_t end) {
        if (start >= end || (level.flags == 0 && level.link == nullptr)) return;
        if (!spend(kStepsPerRun)) return;
        TextRun run;
        run.style = font_;
        if ((level.flags & kStrong) != 0) run.style.weight = qel_draw::canvas::FontWeight::Bold;
        run.style.italic = (level.flags & kEmphasis) != 0;
        run.style.monospace = (level.flags & kCode) != 0;
        if ((level.flags & kStrike) != 0) run.strikethrough = Strikethrough{};
        if (level.link != nullptr) {
            run.link = *level.link;
            run.underline = Underline{};
            run.foreground = Color::role(ThemeRole::AccentText);
        }
        run.start = start;
        run.end = end;
        // Text before a nested span is emitted after the nested runs; keep the list sorted.
        auto at = std::partition_point(runs_.begin(), runs_.end(), [&](const TextRun& r) { return r.start < end; });
        runs_.insert(at, std::move(run));
    }

    void copy_character() {
        std::size_t length = decode_scalar(input_, cursor_).length;
        out_.append(input_.substr(cursor_, length));
        cursor_ += length;
    }

    bool spend(std::size_t steps = 1) {
        if (budget_ < steps) exhausted_ = true;
        if (exhausted_) {
            cursor_ = input_.size();
            return false;
        }
        budget_ -= steps;
        return true;
    }

    std::string_view input_;
    TextStyle font_;
    std::size_t cursor_ = 0;
    std::string out_;
    std::vector<TextRun> runs_;
    std::unordered_set<std::uint64_t> failed_;
    std::vector<std::size_t> next_bracket_;  // the first "]" at or after each offset
    std::vector<std::size_t> next_paren_;
    std::size_t budget_;
    bool exhausted_ = false;
};

std::optional<std::size_t> first_invalid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        Scalar s = decode_scalar(text, i);
        if (s.value == 0xFFFD && !is_valid_utf8(text.substr(i, s.length))) return i;
        i += s.length;
    }
    return std::nullopt;
}

}  // namespace

std::string MarkdownError::message() const {
    switch (kind) {
        case Kind::InvalidUtf8:
            return "markdown: invalid UTF-8 at byte " + std::to_string(offset);
        case Kind::TooComplex:
            return "markdown: too many unclosed markers";
    }
    return "markdown: invalid input";
}

namespace markdown {

std::expected<MarkdownText, MarkdownError> parse(std::string_view text, const TextStyle& label_font) {
    if (auto bad = first_invalid_utf8(text)) {
        return std::unexpected(MarkdownError{MarkdownError::Kind::InvalidUtf8, *bad});
    }
    Parser parser(text, label_font);
    if (!parser.run()) return std::unexpected(MarkdownError{MarkdownError::Kind::TooComplex, 0});
    return MarkdownText{parser.take_text(), parser.take_runs()};
}

}  // namespace markdown

}  // namespace qel_spec
