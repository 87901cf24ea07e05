// Formatting a pattern: text is copied, placeables are resolved against the arguments, the
// bundle's messages and terms and its functions. A failing placeable never stops the message: it
// shows as a placeholder naming what failed ("{$name}", "{-term}", "{NUMBER()}") and one error is
// recorded. Reference cycles and runaway expansion are cut off the same way.

#include <algorithm>
#include <string>

#include "qel_localization/fluent_bundle.hpp"

namespace qel_localization::fluent {
namespace {

// Enough for any real message; stops a catalog whose references fan out exponentially.
constexpr int kMaxPlaceables = 100;

constexpr std::string_view kFirstStrongIsolate = "\u2068";
constexpr std::string_view kPopDirectionalIsolate = "\u2069";

struct Scope {
    Scope(const Bundle& bundle, const NamedValues* args, std::vector<std::string>& errors)
        : bundle(bundle), args(args), errors(errors) {}

    const Bundle& bundle;
    const NamedValues* args;
    std::vector<std::string>& errors;
    const NamedValues* local_args = nullptr;
    bool in_term = false;
    std::vector<const Pattern*> travelled;
    int placeables = 0;
    bool dirty = false;
};

std::string expression_label(const Expression& expression) {
    return std::visit(
        [](const auto& node) -> std::string {
            using T = std::decay_t<decltype(node)>;
            if constexpr (std::is_same_v<T, FunctionReference>) {
                return node.id + "()";
            } else if constexpr (std::is_same_v<T, MessageReference>) {
                return node.attribute ? node.id + "." + *node.attribute : node.id;
            } else if constexpr (std::is_same_v<T, TermReference>) {
                return "-" + (node.attribute ? node.id + "." + *node.attribute : node.id);
            } else if constexpr (std::is_same_v<T, VariableReference>) {
                return "$" + node.id;
            } else {
                return "???";
            }
        },
        expression.node);
}

void write_placeholder(std::string& out, const Expression& expression) {
    out += '{';
    out += expression_label(expression);
    out += '}';
}

void write_pattern(std::string& out, const Pattern& pattern, Scope& scope);
void write_expression(std::string& out, const Expression& expression, Scope& scope);
Value resolve(const Expression& expression, Scope& scope);

void write_value(std::string& out, const Value& value, Scope& scope) {
    if (const Formatter& formatter = scope.bundle.formatter()) {
        if (std::optional<std::string> text = formatter(value, scope.bundle.memoizer())) {
            out += *text;
            return;
        }
    }
    if (const std::string* text = value.string()) {
        out += *text;
    } else if (const Number* number = value.number()) {
        out += number->own_text();
    } else if (const CustomValue* custom = value.custom()) {
        out += custom->format(scope.bundle.memoizer());
    }
}

// Formats a referenced pattern unless it is already being formatted further up (a cycle).
void track(std::string& out, const Pattern& pattern, const Expression& reference, Scope& scope) {
    if (std::find(scope.travelled.begin(), scope.travelled.end(), &pattern) != scope.travelled.end()) {
        scope.errors.push_back("Cyclic reference: " + expression_label(reference));
        write_placeholder(out, reference);
        return;
    }
    scope.travelled.push_back(&pattern);
    write_pattern(out, pattern, scope);
    scope.travelled.pop_back();
}

NamedValues resolve_named(const CallArguments& arguments) {
    NamedValues named;
    for (const NamedArgument& argument : arguments.named) {
        if (const auto* text = std::get_if<StringLiteral>(&argument.value)) {
            named.set(argument.name, Value(text->value));
        } else if (auto number = Number::from_literal(std::get<NumberLiteral>(argument.value).raw)) {
            named.set(argument.name, Value(*number));
        } else {
            named.set(argument.name, Value(ErrorValue{}));
        }
    }
    return named;
}

Value call_function(const FunctionReference& reference, Scope& scope) {
    const Function* function = scope.bundle.function(reference.id);
    if (function == nullptr) {
        scope.errors.push_back("Unknown function: " + reference.id + "()");
        return Value(ErrorValue{});
    }
    std::size_t errors_before = scope.errors.size();
    std::vector<Value> positional;
    positional.reserve(reference.arguments.positional.size());
    for (const Expression& argument : reference.arguments.positional) positional.push_back(resolve(argument, scope));
    Value result = (*function)(positional, resolve_named(reference.arguments));
    // A failure already explained by one of its arguments (a missing variable) is not told twice.
    if (result.is_error() && scope.errors.size() == errors_before)
        scope.errors.push_back("Function failed: " + reference.id + "()");
    return result;
}

const Value* find_variable(const VariableReference& reference, const Scope& scope) {
    const NamedValues* args = scope.in_term ? scope.local_args : scope.args;
    return args != nullptr ? args->get(reference.id) : nullptr;
}

void write_term(std::string& out, const TermReference& reference, const Expression& expression, Scope& scope) {
    const Term* term = scope.bundle.get_term(reference.id);
    const Pattern* pattern = nullptr;
    if (term != nullptr) pattern = reference.attribute ? term->attribute(*reference.attribute) : &term->value;
    if (pattern == nullptr) {
        scope.errors.push_back("Unknown term: " + expression_label(expression));
        write_placeholder(out, expression);
        return;
    }
    // A term sees only the arguments passed to it, never the message's.
    NamedValues local = reference.arguments ? resolve_named(*reference.arguments) : NamedValues{};
    const NamedValues* saved_args = scope.local_args;
    bool saved_in_term = scope.in_term;
    scope.local_args = &local;
    scope.in_term = true;
    track(out, *pattern, expression, scope);
    scope.local_args = saved_args;
    scope.in_term = saved_in_term;
}

bool variant_matches(const Value& selector, const Variant& variant, Scope& scope) {
    if (const auto* name = std::get_if<std::string>(&variant.key)) {
        if (const std::string* text = selector.string()) return *text == *name;
        if (const Number* number = selector.number()) {
            std::optional<std::string> category = plural_category(*number, scope.bundle.memoizer());
            return category && *category == *name;
        }
        return false;
    }
    const Number* number = selector.number();
    if (number == nullptr) return false;
    std::optional<Number> key = Number::from_literal(std::get<NumberLiteral>(variant.key).raw);
    return key && key->value == number->value;
}

void write_select(std::string& out, const SelectExpression& select, Scope& scope) {
    Value selector = resolve(*select.selector, scope);
    const Variant* chosen = nullptr;
    for (const Variant& variant : select.variants) {
        if (variant_matches(selector, variant, scope)) {
            chosen = &variant;
            break;
        }
    }
    if (chosen == nullptr) {
        for (const Variant& variant : select.variants)
            if (variant.is_default) chosen = &variant;
    }
    if (chosen != nullptr) write_pattern(out, *chosen->value, scope);
}

void write_expression(std::string& out, const Expression& expression, Scope& scope) {
    std::visit(
        [&](const auto& node) {
            using T = std::decay_t<decltype(node)>;
            if constexpr (std::is_same_v<T, StringLiteral>) {
                out += node.value;
            } else if constexpr (std::is_same_v<T, NumberLiteral>) {
                if (auto number = Number::from_literal(node.raw)) write_value(out, Value(*number), scope);
            } else if constexpr (std::is_same_v<T, VariableReference>) {
                if (const Value* value = find_variable(node, scope)) {
                    write_value(out, *value, scope);
                } else {
                    if (!scope.in_term) scope.errors.push_back("Unknown variable: $" + node.id);
                    write_placeholder(out, expression);
                }
            } else if constexpr (std::is_same_v<T, MessageReference>) {
                const Message* message = scope.bundle.get_message(node.id);
                const Pattern* pattern = nullptr;
                if (message != nullptr)
                    pattern = node.attribute ? message->attribute(*node.attribute)
                                             : (message->value ? &*message->value : nullptr);
                if (pattern == nullptr) {
                    scope.errors.push_back("Unknown message: " + expression_label(expression));
                    write_placeholder(out, expression);
                } else {
                    track(out, *pattern, expression, scope);
                }
            } else if constexpr (std::is_same_v<T, TermReference>) {
                write_term(out, node, expression, scope);
            } else if constexpr (std::is_same_v<T, FunctionReference>) {
                Value result = call_function(node, scope);
                if (result.is_error()) {
                    write_placeholder(out, expression);
                } else {
                    write_value(out, result, scope);
                }
            } else if constexpr (std::is_same_v<T, PlaceableExpression>) {
                write_expression(out, *node.inner, scope);
            } else {
                write_select(out, node, scope);
            }
        },
        expression.node);
}

Value resolve(const Expression& expression, Scope& scope) {
    if (const auto* text = std::get_if<StringLiteral>(&expression.node)) return Value(text->value);
    if (const auto* literal = std::get_if<NumberLiteral>(&expression.node)) {
        if (auto number = Number::from_literal(literal->raw)) return Value(*number);
        return Value(ErrorValue{});
    }
    if (const auto* variable = std::get_if<VariableReference>(&expression.node)) {
        if (const Value* value = find_variable(*variable, scope)) return *value;
        if (!scope.in_term) scope.errors.push_back("Unknown variable: $" + variable->id);
        return Value(ErrorValue{});
    }
    if (const auto* function = std::get_if<FunctionReference>(&expression.node)) return call_function(*function, scope);
    // "{ $n }" given as an argument or selector is the value of $n, not its formatted text.
    if (const auto* placeable = std::get_if<PlaceableExpression>(&expression.node))
        return resolve(*placeable->inner, scope);
    std::string text;
    write_expression(text, expression, scope);
    return Value(std::move(text));
}

bool needs_isolation(const Expression& expression) {
    return !std::holds_alternative<MessageReference>(expression.node) &&
           !std::holds_alternative<TermReference>(expression.node) &&
           !std::holds_alternative<StringLiteral>(expression.node);
}

void write_pattern(std::string& out, const Pattern& pattern, Scope& scope) {
    std::size_t count = pattern.elements.size();
    for (const auto& element : pattern.elements) {
        if (scope.dirty) return;
        if (const auto* text = std::get_if<TextElement>(&element)) {
            out += text->value;
            continue;
        }
        const Expression& expression = std::get<Placeable>(element).expression;
        if (++scope.placeables > kMaxPlaceables) {
            scope.dirty = true;
            scope.errors.push_back("Too many placeables");
            return;
        }
        bool isolate = scope.bundle.use_isolating() && count > 1 && needs_isolation(expression);
        if (isolate) out += kFirstStrongIsolate;
        if (scope.travelled.empty()) scope.travelled.push_back(&pattern);
        write_expression(out, expression, scope);
        if (scope.dirty) write_placeholder(out, expression);
        if (isolate) out += kPopDirectionalIsolate;
    }
}

}  // namespace

std::string Bundle::format_pattern(const Pattern& pattern, const NamedValues* args,
                                   std::vector<std::string>& errors) const {
    Scope scope(*this, args, errors);
    std::string out;
    write_pattern(out, pattern, scope);
    return out;
}

}  // namespace qel_localization::fluent
