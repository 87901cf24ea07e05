#pragma once
// The parsed form of an FTL resource: messages and terms with their patterns, attributes and the
// expressions inside placeables. Nodes are owned by their parent; a resource is immutable once
// parsed and is shared by the bundles that hold it.

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qel_localization::fluent {

struct Pattern;
struct Expression;

struct StringLiteral {
    std::string value;  // escapes already resolved
};

struct NumberLiteral {
    std::string raw;  // as written: "-3.50" keeps its two fraction digits
};

struct VariableReference {
    std::string id;
};

struct MessageReference {
    std::string id;
    std::optional<std::string> attribute;
};

struct NamedArgument {
    std::string name;
    std::variant<StringLiteral, NumberLiteral> value;
};

struct CallArguments {
    std::vector<Expression> positional;
    std::vector<NamedArgument> named;
};

struct TermReference {
    std::string id;  // without the leading "-"
    std::optional<std::string> attribute;
    std::optional<CallArguments> arguments;
};

struct FunctionReference {
    std::string id;
    CallArguments arguments;
};

struct Variant {
    // A variant key is either a number literal or an identifier.
    std::variant<NumberLiteral, std::string> key;
    std::unique_ptr<Pattern> value;
    bool is_default = false;
};

struct SelectExpression {
    std::unique_ptr<Expression> selector;
    std::vector<Variant> variants;
};

// A placeable nested directly inside another: "{ { $x } }".
struct PlaceableExpression {
    std::unique_ptr<Expression> inner;
};

struct Expression {
    std::variant<StringLiteral, NumberLiteral, VariableReference, MessageReference, TermReference, FunctionReference,
                 PlaceableExpression, SelectExpression>
        node;
};

struct TextElement {
    std::string value;
};

struct Placeable {
    Expression expression;
};

struct Pattern {
    std::vector<std::variant<TextElement, Placeable>> elements;
};

struct Attribute {
    std::string id;
    Pattern value;
};

struct Message {
    std::string id;
    std::optional<Pattern> value;
    std::vector<Attribute> attributes;

    const Pattern* attribute(std::string_view name) const {
        for (const Attribute& a : attributes)
            if (a.id == name) return &a.value;
        return nullptr;
    }
};

struct Term {
    std::string id;  // without the leading "-"
    Pattern value;
    std::vector<Attribute> attributes;

    const Pattern* attribute(std::string_view name) const {
        for (const Attribute& a : attributes)
            if (a.id == name) return &a.value;
        return nullptr;
    }
};

struct Resource {
    std::vector<Message> messages;
    std::vector<Term> terms;
};

// One syntax error: where the broken entry starts (1-based line) and what is wrong with it. The
// entry it belongs to is left out of the resource; every other entry stays.
struct ParseError {
    std::size_t line = 0;
    std::string message;
};

struct ParseResult {
    std::shared_ptr<const Resource> resource;
    std::vector<ParseError> errors;
};

// Parses FTL source text. Never fails as a whole: a broken entry becomes one error and is skipped up
// to the next line that can start an entry.
ParseResult parse(std::string_view source);

}  // namespace qel_localization::fluent
