// The step envelope: the tag "op" (anywhere in an object, or first in an array), then the body of
// the named alternative, from JSON text or from a value held in memory.

#include <array>
#include <utility>

#include "qel_script_protocol/de.hpp"
#include "step_fields.hpp"

namespace qel_script_protocol {

namespace {

using detail::BodyFailure;
using detail::BodyMembers;

using ObjectDecoder = Step (*)(const BodyMembers&);
using ArrayDecoder = Step (*)(const std::vector<Json>&);

template <class R>
Step object_step(const BodyMembers& members) {
    return Step::of(detail::decode_object_body<R>(members));
}
template <class R>
Step array_step(const std::vector<Json>& elements) {
    return Step::of(detail::decode_array_body<R>(elements));
}

struct Decoders {
    std::array<ObjectDecoder, kOpCount> object{};
    std::array<ArrayDecoder, kOpCount> array{};
};

template <std::size_t... I>
Decoders make_decoders(std::index_sequence<I...>) {
    Decoders decoders;
    auto add = [&]<class R>(std::type_identity<R>) {
        if constexpr (!std::is_same_v<R, std::monostate>) {
            decoders.object[static_cast<std::size_t>(R::kOp)] = &object_step<R>;
            decoders.array[static_cast<std::size_t>(R::kOp)] = &array_step<R>;
        }
    };
    (add(std::type_identity<std::variant_alternative_t<I, StepFields>>{}), ...);
    return decoders;
}

const Decoders& decoders() {
    static const Decoders table = make_decoders(std::make_index_sequence<std::variant_size_v<StepFields>>{});
    return table;
}

Step decode_object_form(Op op, const BodyMembers& members) {
    if (is_unit(op)) return Step::unit(op);
    return decoders().object[static_cast<std::size_t>(op)](members);
}

Step decode_array_form(Op op, const std::vector<Json>& elements) {
    if (is_unit(op)) {
        if (!elements.empty()) {
            detail::fail_body("invalid length " + std::to_string(elements.size()) +
                              ", expected 0 elements in sequence");
        }
        return Step::unit(op);
    }
    return decoders().array[static_cast<std::size_t>(op)](elements);
}

const std::string& unknown_variant_choices() {
    static const std::string choices = [] {
        std::string text = "one of ";
        for (std::size_t i = 0; i < kOpCount; ++i) {
            text += (i ? ", `" : "`") + std::string(op_name(static_cast<Op>(i))) + "`";
        }
        return text;
    }();
    return choices;
}

std::string unknown_op(std::string_view name) {
    return "unknown variant `" + std::string(name) + "`, expected " + unknown_variant_choices();
}

constexpr std::string_view kNotAnEnum = "internally tagged enum Step";
constexpr std::string_view kNotAnOp = "variant identifier";

// The op of a value held in memory.
Op content_op(const Json& value) {
    if (!value.is_string()) detail::invalid_type(value, kNotAnOp);
    std::optional<Op> op = op_from_name(value.get_ref<const std::string&>());
    if (!op) detail::fail_body(unknown_op(value.get_ref<const std::string&>()));
    return *op;
}

// The op read from text; a failure is placed just after a refused scalar.
Op text_op(de::TextReader& reader) {
    if (reader.peek() != qel_json::Kind::String) reader.refuse_next(kNotAnOp);
    std::string name = reader.read_string();
    std::optional<Op> op = op_from_name(name);
    if (!op) de::TextReader::fail(unknown_op(name), reader.offset());
    return *op;
}

}  // namespace

std::expected<Step, std::string> deserialize_content(const Json& value) {
    try {
        if (value.is_object()) {
            auto op_member = value.find("op");
            if (op_member == value.end()) return std::unexpected("missing field `op`");
            Op op = content_op(*op_member);
            BodyMembers members;
            for (const auto& [name, member] : value.get_ref<const JsonMap&>()) {
                if (name != "op") members.emplace_back(name, member);
            }
            return decode_object_form(op, members);
        }
        if (value.is_array()) {
            if (value.empty()) return std::unexpected("missing field `op`");
            Op op = content_op(value[0]);
            std::vector<Json> elements(value.begin() + 1, value.end());
            return decode_array_form(op, elements);
        }
        detail::invalid_type(value, kNotAnEnum);
    } catch (BodyFailure& failure) {
        return std::unexpected(std::move(failure.message));
    }
}

Step de::read_step(TextReader& reader) {
    qel_json::Kind kind = reader.peek();
    if (kind == qel_json::Kind::Object) {
        reader.begin_object();
        std::optional<Op> op;
        BodyMembers members;
        while (std::optional<std::string> name = reader.next_member()) {
            if (*name == "op") {
                // Raised before the value is read: the position is that of the colon.
                if (op) TextReader::fail("duplicate field `op`", reader.offset() - 1);
                op = text_op(reader);
            } else {
                members.emplace_back(std::move(*name), reader.read_value());
            }
        }
        if (!op) TextReader::fail("missing field `op`", reader.offset());
        try {
            return decode_object_form(*op, members);
        } catch (BodyFailure& failure) {
            TextReader::fail(std::move(failure.message), reader.offset());
        }
    }
    if (kind == qel_json::Kind::Array) {
        reader.begin_array();
        if (!reader.next_element()) TextReader::fail("missing field `op`", reader.offset());
        Op op = text_op(reader);
        std::vector<Json> elements;
        while (reader.next_element()) elements.push_back(reader.read_value());
        try {
            return decode_array_form(op, elements);
        } catch (BodyFailure& failure) {
            TextReader::fail(std::move(failure.message), reader.offset());
        }
    }
    reader.refuse_next(kNotAnEnum);
}

std::expected<Step, std::string> deserialize(std::string_view text) {
    de::TextReader reader(text);
    try {
        Step step = de::read_step(reader);
        reader.finish();
        return step;
    } catch (de::TextFailure& failure) {
        return std::unexpected(failure.message + reader.position_suffix(failure.consumed));
    }
}

}  // namespace qel_script_protocol
