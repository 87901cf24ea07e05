#include "qel_script_protocol/format.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include <fmt/format.h>

#include "qel/escape.hpp"
#include "qel/panic.hpp"
#include "qel_script_protocol/de.hpp"

namespace qel_script_protocol::format {

namespace {

// Texts a YAML reader would take for something other than a string.
bool reads_as_other_type(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    static constexpr std::array<std::string_view, 11> kWords{"null", "true", "false", "yes", "no", "on",
                                                             "off",  "y",    "n",     "~",   ""};
    for (std::string_view word : kWords) {
        if (lower == word) return true;
    }
    return false;
}

// A string stays plain when it is made of letters, digits and a few harmless characters, starts
// with a letter, '_' or '/', and is no YAML keyword; anything else is double-quoted.
bool plain_safe(std::string_view text) {
    if (text.empty() || reads_as_other_type(text)) return false;
    auto first = static_cast<unsigned char>(text.front());
    if (!(std::isalpha(first) || first == '_' || first == '/')) return false;
    if (text.back() == ' ') return false;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (!(std::isalnum(byte) || c == '_' || c == '-' || c == '.' || c == '/' || c == ' ')) return false;
    }
    return true;
}

// YAML's double-quoted form writes a control byte as `\xHH`.
void escape_control_for_yaml(std::string& out, unsigned char byte) { out += fmt::format("\\x{:02X}", byte); }

std::string yaml_string(std::string_view text) {
    if (plain_safe(text)) return std::string(text);
    std::string out = "\"";
    qel::append_escaped(out, text, escape_control_for_yaml);
    out += '"';
    return out;
}

std::string yaml_float(double value) {
    // Non-finite numbers never get here: a step writes them as null.
    std::string text = de::float_text(value);
    // YAML 1.1 readers want a point in a float with an exponent.
    if (std::size_t e = text.find('e'); e != std::string::npos && text.find('.') == std::string::npos) {
        text.insert(e, ".0");
    }
    return text;
}

bool is_block(const Json& value) { return (value.is_object() || value.is_array()) && !value.empty(); }

std::string scalar(const Json& value) {
    switch (value.type()) {
        case Json::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        case Json::value_t::number_integer:
            return std::to_string(value.get<std::int64_t>());
        case Json::value_t::number_unsigned:
            return std::to_string(value.get<std::uint64_t>());
        case Json::value_t::number_float:
            return std::isfinite(value.get<double>()) ? yaml_float(value.get<double>()) : "null";
        case Json::value_t::string:
            return yaml_string(value.get_ref<const std::string&>());
        case Json::value_t::array:
            return "[]";
        case Json::value_t::object:
            return "{}";
        default:
            return "null";
    }
}

void emit(const Json& value, std::size_t indent, std::string& out);

void emit_mapping(const Json& object, std::size_t indent, bool first_inline, std::string& out) {
    bool first = true;
    for (const auto& [name, member] : object.get_ref<const JsonMap&>()) {
        if (!(first && first_inline)) out.append(indent, ' ');
        first = false;
        out += yaml_string(name);
        out += ':';
        if (!is_block(member)) {
            out += ' ';
            out += scalar(member);
            out += '\n';
        } else if (member.is_object()) {
            out += '\n';
            emit_mapping(member, indent + 2, false, out);
        } else {
            // Sequences in a mapping are not indented further.
            out += '\n';
            emit(member, indent, out);
        }
    }
}

void emit_sequence(const Json& array, std::size_t indent, std::string& out) {
    for (const Json& item : array) {
        out.append(indent, ' ');
        out += "- ";
        if (!is_block(item)) {
            out += scalar(item);
            out += '\n';
        } else if (item.is_object()) {
            emit_mapping(item, indent + 2, true, out);
        } else {
            out.pop_back();
            out += '\n';
            emit_sequence(item, indent + 2, out);
        }
    }
}

void emit(const Json& value, std::size_t indent, std::string& out) {
    if (!is_block(value)) {
        out.append(indent, ' ');
        out += scalar(value);
        out += '\n';
    } else if (value.is_object()) {
        emit_mapping(value, indent, false, out);
    } else {
        emit_sequence(value, indent, out);
    }
}

}  // namespace

std::string to_yaml(const Json& value) {
    std::string out;
    emit(value, 0, out);
    return out;
}

Json step_to_json(const Step& step) {
    Json object = step.to_json();
    if (!object.is_object()) throw qel::Panic("qelscript step serializes as JSON");
    return object;
}

Json script_step_to_json(const ScriptStep& script_step) {
    Json object(script_step.extra);
    if (script_step.step.op == Op::NavBack) object.erase("native");
    Json own = step_to_json(script_step.step);
    for (auto& [name, member] : own.get_ref<const JsonMap&>()) object[name] = member;
    if (!object.is_object()) throw qel::Panic("script step is an object");
    return object;
}

Json flow_entry(const ScriptStep& script_step) {
    Json object = script_step_to_json(script_step);
    object.erase("op");
    JsonMap kept;
    for (auto& [name, member] : object.get_ref<const JsonMap&>()) {
        // A null member is dropped unless the step's own extra keys asked for it.
        if (member.is_null() && !script_step.extra.contains(name)) continue;
        kept.emplace(name, member);
    }
    Json entry = Json::object();
    entry[std::string(op_name(script_step.step.op))] = kept.empty() ? Json(nullptr) : Json(std::move(kept));
    return entry;
}

std::string document_to_yaml(const ScriptDocument& document) {
    Json top(document.extra);
    top.erase("on_failure");
    if (document.stop) top["on_failure"] = "stop";
    Json flow = Json::array();
    for (const ScriptStep& step : document.steps) flow.push_back(flow_entry(step));
    top["flow"] = std::move(flow);
    return to_yaml(top);
}

std::string steps_to_yaml(const std::vector<Step>& steps) {
    ScriptDocument document;
    for (const Step& step : steps) document.steps.push_back({step, {}});
    return document_to_yaml(document);
}

}  // namespace qel_script_protocol::format
