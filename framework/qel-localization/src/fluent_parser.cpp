// The FTL parser. It follows the Fluent 1.0 grammar: entries start at the beginning of a line,
// patterns continue on indented lines and lose their common indentation, select expressions list
// their variants one per line with exactly one default. A syntax error drops only the entry it
// occurs in: the parser records it and resumes at the next line that can start an entry.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "qel/utf8.hpp"
#include "qel_localization/fluent_ast.hpp"

namespace qel_localization::fluent {
namespace {

// Nested placeables recurse; a hostile catalog must not be able to exhaust the stack.
constexpr int kMaxNesting = 64;

struct Failure {
    std::string message;
};

bool is_id_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_id_char(char c) { return is_id_start(c) || (c >= '0' && c <= '9') || c == '_' || c == '-'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A text piece of a pattern before dedentation: the indentation of a continuation line (with the
// blank lines before it) is kept apart so that the common indentation can be cut afterwards.
struct RawElement {
    enum class Kind { Text, Indent, Placeable } kind;
    std::string text;
    std::optional<Placeable> placeable;
};

class Parser {
public:
    explicit Parser(std::string source) : src_(std::move(source)) {}

    ParseResult run() {
        auto resource = std::make_shared<Resource>();
        std::vector<ParseError> errors;
        while (true) {
            skip_blank_block();
            if (at_end()) break;
            std::size_t start = pos_;
            try {
                depth_ = 0;
                entry(*resource);
            } catch (const Failure& failure) {
                errors.push_back({line_of(start), failure.message});
                skip_to_next_entry_start(start);
            }
        }
        return {std::move(resource), std::move(errors)};
    }

private:
    bool at_end() const { return pos_ >= src_.size(); }
    char cur() const { return at_end() ? '\0' : src_[pos_]; }
    char at(std::size_t p) const { return p < src_.size() ? src_[p] : '\0'; }

    [[noreturn]] static void fail(std::string message) { throw Failure{std::move(message)}; }

    void expect(char c) {
        if (cur() != c) fail(std::string("Expected token \"") + c + "\"");
        ++pos_;
    }

    void expect_line_end() {
        if (at_end()) return;
        if (cur() != '\n') fail("Expected a line end");
        ++pos_;
    }

    std::size_t line_of(std::size_t position) const {
        return 1 + static_cast<std::size_t>(
                       std::count(src_.begin(), src_.begin() + static_cast<std::ptrdiff_t>(position), '\n'));
    }

    std::size_t skip_inline_from(std::size_t p) const {
        while (at(p) == ' ') ++p;
        return p;
    }
    void skip_blank_inline() { pos_ = skip_inline_from(pos_); }
    void skip_blank() {
        while (cur() == ' ' || cur() == '\n') ++pos_;
    }

    // Skips whole lines that hold nothing but spaces; returns where the next line with content starts
    // and counts the line ends passed.
    std::size_t peek_blank_block(std::size_t p, std::size_t* lines) const {
        std::size_t count = 0;
        while (true) {
            std::size_t q = skip_inline_from(p);
            if (at(q) == '\n') {
                ++count;
                p = q + 1;
                continue;
            }
            if (q >= src_.size()) p = q;
            break;
        }
        if (lines != nullptr) *lines = count;
        return p;
    }
    void skip_blank_block() { pos_ = peek_blank_block(pos_, nullptr); }

    // Whether the line starting at `p` continues the pattern before it: an indented line that does
    // not start with a character reserved for variants, attributes or a closing brace, or a line
    // starting with a placeable.
    bool is_value_continuation(std::size_t p) const {
        std::size_t q = skip_inline_from(p);
        if (at(q) == '{') return true;
        if (q == p || q >= src_.size()) return false;
        char c = src_[q];
        return c != '}' && c != '.' && c != '[' && c != '*' && c != '\n';
    }

    void skip_to_next_entry_start(std::size_t junk_start) {
        // The failure may have been noticed on a later line than the one the entry began on; back up
        // to the line end before it, so that a valid entry on that line is not swallowed as junk.
        std::size_t line_end = src_.rfind('\n', pos_);
        if (line_end != std::string::npos && line_end > junk_start) pos_ = line_end;
        while (!at_end()) {
            if (cur() != '\n') {
                ++pos_;
                continue;
            }
            ++pos_;
            char c = cur();
            if (is_id_start(c) || c == '-' || c == '#') break;
        }
    }

    std::string identifier() {
        if (!is_id_start(cur())) fail("Expected a character from range a-zA-Z");
        std::size_t start = pos_++;
        while (is_id_char(cur())) ++pos_;
        return src_.substr(start, pos_ - start);
    }

    void entry(Resource& resource) {
        char c = cur();
        if (c == '#') {
            comment();
            return;
        }
        if (c == '-') {
            resource.terms.push_back(term());
            expect_line_end();
            return;
        }
        if (is_id_start(c)) {
            resource.messages.push_back(message());
            expect_line_end();
            return;
        }
        fail("Expected an entry start");
    }

    void comment() {
        int level = 0;
        while (cur() == '#' && level < 3) {
            ++pos_;
            ++level;
        }
        if (!at_end() && cur() != '\n') {
            expect(' ');
            while (!at_end() && cur() != '\n') ++pos_;
        }
        expect_line_end();
    }

    Message message() {
        Message m;
        m.id = identifier();
        skip_blank_inline();
        expect('=');
        m.value = maybe_pattern();
        m.attributes = attributes();
        if (!m.value && m.attributes.empty()) fail("Expected message \"" + m.id + "\" to have a value or attributes");
        return m;
    }

    Term term() {
        expect('-');
        Term t;
        t.id = identifier();
        skip_blank_inline();
        expect('=');
        std::optional<Pattern> value = maybe_pattern();
        if (!value) fail("Expected term \"-" + t.id + "\" to have a value");
        t.value = std::move(*value);
        t.attributes = attributes();
        return t;
    }

    std::vector<Attribute> attributes() {
        std::vector<Attribute> result;
        while (true) {
            std::size_t p = pos_;
            while (at(p) == ' ' || at(p) == '\n') ++p;
            if (at(p) != '.') break;
            pos_ = p + 1;
            Attribute a;
            a.id = identifier();
            skip_blank_inline();
            expect('=');
            std::optional<Pattern> value = maybe_pattern();
            if (!value) fail("Expected attribute \"." + a.id + "\" to have a value");
            a.value = std::move(*value);
            result.push_back(std::move(a));
        }
        return result;
    }

    std::optional<Pattern> maybe_pattern() {
        std::size_t p = skip_inline_from(pos_);
        if (p < src_.size() && src_[p] != '\n') {
            pos_ = p;
            return pattern(false);
        }
        std::size_t q = peek_blank_block(p, nullptr);
        if (is_value_continuation(q)) {
            pos_ = q;
            return pattern(true);
        }
        return std::nullopt;
    }

    Pattern pattern(bool block_start) {
        std::vector<RawElement> raw;
        std::size_t common = std::numeric_limits<std::size_t>::max();
        if (block_start) {
            std::size_t start = pos_;
            skip_blank_inline();
            raw.push_back({RawElement::Kind::Indent, std::string(pos_ - start, ' '), std::nullopt});
            common = pos_ - start;
        }
        while (!at_end()) {
            char c = cur();
            if (c == '\n') {
                std::size_t lines = 0;
                std::size_t next = peek_blank_block(pos_, &lines);
                if (!is_value_continuation(next)) break;
                pos_ = next;
                skip_blank_inline();
                std::size_t indent = pos_ - next;
                common = std::min(common, indent);
                raw.push_back(
                    {RawElement::Kind::Indent, std::string(lines, '\n') + std::string(indent, ' '), std::nullopt});
                continue;
            }
            if (c == '{') {
                raw.push_back({RawElement::Kind::Placeable, {}, placeable()});
                continue;
            }
            if (c == '}') fail("Unbalanced closing brace in TextElement");
            std::size_t start = pos_;
            while (!at_end() && cur() != '{' && cur() != '}' && cur() != '\n') ++pos_;
            raw.push_back({RawElement::Kind::Text, src_.substr(start, pos_ - start), std::nullopt});
        }
        return dedent(std::move(raw), common == std::numeric_limits<std::size_t>::max() ? 0 : common);
    }

    static Pattern dedent(std::vector<RawElement> raw, std::size_t common) {
        Pattern result;
        for (RawElement& element : raw) {
            if (element.kind == RawElement::Kind::Placeable) {
                result.elements.emplace_back(std::move(*element.placeable));
                continue;
            }
            if (element.kind == RawElement::Kind::Indent) {
                element.text.resize(element.text.size() - std::min(common, element.text.size()));
                if (element.text.empty()) continue;
            }
            if (!result.elements.empty()) {
                if (auto* previous = std::get_if<TextElement>(&result.elements.back())) {
                    previous->value += element.text;
                    continue;
                }
            }
            result.elements.emplace_back(TextElement{std::move(element.text)});
        }
        if (!result.elements.empty()) {
            if (auto* last = std::get_if<TextElement>(&result.elements.back())) {
                std::size_t end = last->value.find_last_not_of(" \n\r");
                last->value.resize(end == std::string::npos ? 0 : end + 1);
                if (last->value.empty()) result.elements.pop_back();
            }
        }
        return result;
    }

    Placeable placeable() {
        if (++depth_ > kMaxNesting) fail("Placeables are nested too deeply");
        expect('{');
        skip_blank();
        Expression expression = this->expression();
        expect('}');
        --depth_;
        return Placeable{std::move(expression)};
    }

    Expression expression() {
        Expression selector = inline_expression();
        skip_blank();
        if (cur() == '-' && at(pos_ + 1) == '>') {
            if (auto* m = std::get_if<MessageReference>(&selector.node)) {
                fail(m->attribute ? "Attributes of messages cannot be used as selectors"
                                  : "Message references cannot be used as selectors");
            }
            if (auto* t = std::get_if<TermReference>(&selector.node); t != nullptr && !t->attribute)
                fail("Terms cannot be used as selectors");
            if (std::holds_alternative<PlaceableExpression>(selector.node))
                fail("Placeables cannot be used as selectors");
            pos_ += 2;
            skip_blank_inline();
            if (cur() != '\n') fail("Expected a line end after \"->\"");
            SelectExpression select;
            select.selector = std::make_unique<Expression>(std::move(selector));
            select.variants = variants();
            skip_blank();
            return Expression{std::move(select)};
        }
        if (auto* t = std::get_if<TermReference>(&selector.node); t != nullptr && t->attribute)
            fail("Attributes of terms cannot be used as placeables");
        return selector;
    }

    std::vector<Variant> variants() {
        std::vector<Variant> result;
        bool has_default = false;
        skip_blank();
        while (cur() == '[' || (cur() == '*' && at(pos_ + 1) == '[')) {
            Variant v;
            if (cur() == '*') {
                if (has_default) fail("Only one variant can be marked as default (*)");
                v.is_default = true;
                has_default = true;
                ++pos_;
            }
            expect('[');
            skip_blank();
            if (is_digit(cur()) || cur() == '-') {
                v.key = number_literal();
            } else {
                v.key = identifier();
            }
            skip_blank();
            expect(']');
            std::optional<Pattern> value = maybe_pattern();
            if (!value) fail("Expected a value for the variant");
            v.value = std::make_unique<Pattern>(std::move(*value));
            result.push_back(std::move(v));
            expect_line_end();
            skip_blank();
        }
        if (result.empty()) fail("Expected at least one variant after \"->\"");
        if (!has_default) fail("Expected a default variant");
        return result;
    }

    NumberLiteral number_literal() {
        std::size_t start = pos_;
        if (cur() == '-') ++pos_;
        if (!is_digit(cur())) fail("Expected a number");
        while (is_digit(cur())) ++pos_;
        if (cur() == '.') {
            ++pos_;
            if (!is_digit(cur())) fail("Expected a digit after the decimal point");
            while (is_digit(cur())) ++pos_;
        }
        return NumberLiteral{src_.substr(start, pos_ - start)};
    }

    StringLiteral string_literal() {
        expect('"');
        std::string value;
        while (true) {
            if (at_end() || cur() == '\n') fail("Unterminated string literal");
            char c = src_[pos_++];
            if (c == '"') break;
            if (c != '\\') {
                value += c;
                continue;
            }
            char e = cur();
            if (e == '\\' || e == '"') {
                value += e;
                ++pos_;
            } else if (e == 'u' || e == 'U') {
                std::size_t digits = e == 'u' ? 4 : 6;
                ++pos_;
                std::uint32_t cp = 0;
                for (std::size_t i = 0; i < digits; ++i) {
                    char h = cur();
                    int v = h >= '0' && h <= '9'   ? h - '0'
                            : h >= 'a' && h <= 'f' ? h - 'a' + 10
                            : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                   : -1;
                    if (v < 0) fail("Invalid Unicode escape sequence");
                    cp = cp * 16 + static_cast<std::uint32_t>(v);
                    ++pos_;
                }
                qel::append_utf8(value, cp);
            } else {
                fail("Unknown escape sequence");
            }
        }
        return StringLiteral{std::move(value)};
    }

    Expression inline_expression() {
        char c = cur();
        if (c == '"') return Expression{string_literal()};
        if (is_digit(c) || (c == '-' && is_digit(at(pos_ + 1)))) return Expression{number_literal()};
        if (c == '-') {
            ++pos_;
            TermReference t;
            t.id = identifier();
            if (cur() == '.') {
                ++pos_;
                t.attribute = identifier();
            }
            std::size_t p = pos_;
            while (at(p) == ' ' || at(p) == '\n') ++p;
            if (at(p) == '(') {
                pos_ = p;
                t.arguments = call_arguments();
            }
            return Expression{std::move(t)};
        }
        if (c == '$') {
            ++pos_;
            return Expression{VariableReference{identifier()}};
        }
        if (c == '{') {
            Placeable inner = placeable();
            return Expression{PlaceableExpression{std::make_unique<Expression>(std::move(inner.expression))}};
        }
        if (is_id_start(c)) {
            std::string id = identifier();
            std::size_t p = pos_;
            while (at(p) == ' ' || at(p) == '\n') ++p;
            if (at(p) == '(') {
                bool upper = std::all_of(id.begin(), id.end(), [](char ch) {
                    return (ch >= 'A' && ch <= 'Z') || is_digit(ch) || ch == '_' || ch == '-';
                });
                if (!upper) fail("The callee has to be an upper-case identifier or a term");
                pos_ = p;
                return Expression{FunctionReference{std::move(id), call_arguments()}};
            }
            MessageReference m{std::move(id), std::nullopt};
            if (cur() == '.') {
                ++pos_;
                m.attribute = identifier();
            }
            return Expression{std::move(m)};
        }
        fail("Expected an inline expression");
    }

    CallArguments call_arguments() {
        expect('(');
        CallArguments args;
        skip_blank();
        while (cur() != ')') {
            Expression e = inline_expression();
            skip_blank();
            if (cur() == ':') {
                auto* m = std::get_if<MessageReference>(&e.node);
                if (m == nullptr || m->attribute) fail("The argument name has to be a simple identifier");
                ++pos_;
                skip_blank();
                NamedArgument named;
                named.name = m->id;
                if (cur() == '"') {
                    named.value = string_literal();
                } else if (is_digit(cur()) || cur() == '-') {
                    named.value = number_literal();
                } else {
                    fail("Expected a literal as the value of a named argument");
                }
                for (const NamedArgument& existing : args.named)
                    if (existing.name == named.name) fail("Named arguments must be unique");
                args.named.push_back(std::move(named));
            } else {
                if (!args.named.empty()) fail("Positional arguments must not follow named arguments");
                args.positional.push_back(std::move(e));
            }
            skip_blank();
            if (cur() != ',') break;
            ++pos_;
            skip_blank();
        }
        expect(')');
        return args;
    }

    std::string src_;
    std::size_t pos_ = 0;
    int depth_ = 0;
};

std::string normalize_line_ends(std::string_view source) {
    std::string out;
    out.reserve(source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source[i] == '\r' && i + 1 < source.size() && source[i + 1] == '\n') continue;
        out += source[i];
    }
    return out;
}

}  // namespace

ParseResult parse(std::string_view source) { return Parser(normalize_line_ends(source)).run(); }

}  // namespace qel_localization::fluent
