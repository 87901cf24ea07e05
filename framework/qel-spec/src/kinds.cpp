#include "qel_spec/kinds.hpp"

#include <array>
#include <charconv>

#include "qel_spec/text.hpp"

namespace qel_spec {

namespace {

constexpr std::array<std::string_view, 25> kKinds = {
    "qel.container",  "qel.label",          "qel.button",    "qel.toggle",     "qel.slider",
    "qel.text_field", "qel.text_area",      "qel.picker",    "qel.divider",    "qel.scroll",
    "qel.image",      "qel.progress",       "qel.canvas",    "qel.nav",        "qel.nav_page",
    "qel.nav_menu",   "qel.list",           "qel.list_cell", "qel.tree",       "qel.cover",
    "qel.inspector",  "qel.inspector_pane", "qel.split",     "qel.split_pane", "qel.list_item",
};

struct NamedKey {
    std::string_view name;
    Key::Tag tag;
};

constexpr std::array<NamedKey, 14> kNamedKeys = {{
    {"ArrowLeft", Key::Tag::ArrowLeft},
    {"ArrowRight", Key::Tag::ArrowRight},
    {"ArrowUp", Key::Tag::ArrowUp},
    {"ArrowDown", Key::Tag::ArrowDown},
    {"Enter", Key::Tag::Enter},
    {"Tab", Key::Tag::Tab},
    {"Escape", Key::Tag::Escape},
    {"Backspace", Key::Tag::Backspace},
    {"Delete", Key::Tag::Delete},
    {"Home", Key::Tag::Home},
    {"End", Key::Tag::End},
    {"PageUp", Key::Tag::PageUp},
    {"PageDown", Key::Tag::PageDown},
    {"Insert", Key::Tag::Insert},
}};

// F1..F12: the rest is a decimal number, optionally with a plus sign and leading zeros.
std::optional<std::uint8_t> function_number(std::string_view name) {
    if (name.size() < 2 || name[0] != 'F') return std::nullopt;
    std::string_view digits = name.substr(1);
    if (digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+' || digits.front() == '-') return std::nullopt;
    unsigned value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    if (value < 1 || value > 12) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

}  // namespace

BuiltinKind kind_index(std::string_view kind) {
    for (std::size_t i = 0; i < kKinds.size(); ++i) {
        if (kKinds[i] == kind) return static_cast<BuiltinKind>(i);
    }
    return kNoBuiltinKind;
}

bool kind_has_height_for_width(std::string_view kind) {
    switch (kind_index(kind)) {
        case BuiltinKind::Label:
        case BuiltinKind::Button:
        case BuiltinKind::TextField:
        case BuiltinKind::TextArea:
        case BuiltinKind::Picker:
        case BuiltinKind::Tree:
        case BuiltinKind::ListItem:
        case BuiltinKind::None:
            return true;
        default:
            return false;
    }
}

std::optional<Key> Key::from_name(std::string_view name) {
    for (const NamedKey& named : kNamedKeys) {
        if (named.name == name) return Key::named(named.tag);
    }
    if (name == "Space") return Key::of_character(U' ');
    if (auto number = function_number(name)) return Key::function_key(*number);
    if (!name.empty() && is_valid_utf8(name)) {
        Scalar first = decode_scalar(name, 0);
        if (first.length == name.size()) return Key::of_character(first.value);
    }
    return std::nullopt;
}

KeyInput KeyInput::with_phase(KeyPhase new_phase) && {
    phase = new_phase;
    if (new_phase == KeyPhase::Released) text.reset();
    return std::move(*this);
}

std::optional<std::string_view> digit_text(char32_t c) {
    static constexpr std::string_view kDigits = "0123456789";
    if (c < U'0' || c > U'9') return std::nullopt;
    return kDigits.substr(c - U'0', 1);
}

}  // namespace qel_spec
