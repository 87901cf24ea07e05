#pragma once
// Fixed vocabularies shared by the pieces, the backend and the automation layer: the built-in
// element kinds and the names of keyboard keys.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel_spec {

// The backend's built-in views, numbered in the order of their kind names ("qel.container" is 0,
// "qel.list_item" 24); None means the kind has no built-in view (the renderer registry serves it).
enum class BuiltinKind : std::uint8_t {
    Container = 0,
    Label = 1,
    Button = 2,
    Toggle = 3,
    Slider = 4,
    TextField = 5,
    TextArea = 6,
    Picker = 7,
    Divider = 8,
    Scroll = 9,
    Image = 10,
    Progress = 11,
    Canvas = 12,
    Nav = 13,
    NavPage = 14,
    NavMenu = 15,
    List = 16,
    ListCell = 17,
    Tree = 18,
    Cover = 19,
    Inspector = 20,
    InspectorPane = 21,
    Split = 22,
    SplitPane = 23,
    ListItem = 24,
    None = 255,
};
inline constexpr BuiltinKind kNoBuiltinKind = BuiltinKind::None;

// Exact, case-sensitive.
BuiltinKind kind_index(std::string_view kind);
// Whether the backend asks the native widget for its height at a given width.
bool kind_has_height_for_width(std::string_view kind);

struct Key {
    enum class Tag : std::uint8_t {
        Character = 0,
        ArrowLeft = 1,
        ArrowRight = 2,
        ArrowUp = 3,
        ArrowDown = 4,
        Enter = 5,
        Tab = 6,
        Escape = 7,
        Backspace = 8,
        Delete = 9,
        Home = 10,
        End = 11,
        PageUp = 12,
        PageDown = 13,
        Insert = 14,
        Function = 15,
    };

    Tag tag = Tag::Character;
    char32_t character = 0;     // for Character
    std::uint8_t function = 0;  // 1..12 for Function

    static Key named(Tag tag) { return Key{tag, 0, 0}; }
    static Key of_character(char32_t c) { return Key{Tag::Character, c, 0}; }
    static Key function_key(std::uint8_t n) { return Key{Tag::Function, 0, n}; }

    // "ArrowLeft" ... "Insert", "Space", "F1".."F12" (a leading plus sign and zeros are accepted),
    // or a name of exactly one character; none for anything else.
    static std::optional<Key> from_name(std::string_view name);
    // The same, for shortcut texts given borrowed or owned.
    static std::optional<Key> parse(std::string_view name) { return from_name(name); }
    static std::optional<Key> from_string(std::string name) { return from_name(name); }

    friend bool operator==(const Key&, const Key&) = default;
};

// Where a key press is: held down, repeated by the keyboard while held, or let go.
enum class KeyPhase : std::uint8_t { Pressed = 0, Repeated = 1, Released = 2 };

struct KeyInput {
    std::optional<std::string> text;
    Key key;
    KeyPhase phase = KeyPhase::Pressed;
    std::uint8_t modifiers = 0;

    // The record with its phase set; a released key carries no text.
    KeyInput with_phase(KeyPhase new_phase) &&;

    friend bool operator==(const KeyInput&, const KeyInput&) = default;
};

// "0".."9" for the digit characters, as static strings; none for any other character.
std::optional<std::string_view> digit_text(char32_t c);

}  // namespace qel_spec
