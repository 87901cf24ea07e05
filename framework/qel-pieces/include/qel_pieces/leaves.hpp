#pragma once
// Leaves: one native element each, props found by type, one apply-on-change effect per property
// given as a function.

#include "qel/borrow_cell.hpp"
#include "qel_pieces/draw.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_spec/markup.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace qel_pieces::leaves {

using Color = qel_pieces::canvas::Color;

// A button icon: none, a built-in symbol or a named icon.
struct Icon {
    std::variant<std::monostate, std::uint8_t, std::string> value;
    bool present() const { return !std::holds_alternative<std::monostate>(value); }
    friend bool operator==(const Icon&, const Icon&) = default;
};
using IconFunction = std::shared_ptr<const std::function<Icon()>>;

struct ButtonStyle {
    enum class Kind : std::uint8_t { Plain = 0, Second = 1, Suggested = 2, Tinted = 3, Fifth = 4, Flat = 5 };
    Kind kind = Kind::Plain;
    Color tint;  // only for Tinted
    static ButtonStyle tinted(Color colour) { return {Kind::Tinted, colour}; }
    friend bool operator==(const ButtonStyle&, const ButtonStyle&) = default;
};

struct ButtonProps {
    std::string title;
    Icon icon;
    ButtonStyle look;
    bool icon_only = false;
    bool enabled = true;
    bool selected = false;
};

struct ButtonUpdate {
    struct Title {
        std::string title;
    };
    struct TitleAndIcon {
        std::string title;
        Icon icon;
        bool icon_only = false;
    };
    struct Enabled {
        bool enabled = true;
    };
    struct Selected {
        bool selected = false;
    };
    struct Tint {
        std::optional<Color> tint;
    };
    std::variant<Title, TitleAndIcon, Enabled, Selected, Tint> change;
};

struct Button {
    Text title;
    std::variant<Icon, IconFunction> icon;
    std::optional<Source<Color>> tint;
    ButtonStyle style;
    std::shared_ptr<const std::function<void()>> action;
    Source<bool> enabled{true};
    Source<bool> selected{false};
    bool icon_only = false;

    explicit Button(Text title) : title(std::move(title)) {}
    Button&& symbol(std::uint8_t which) && {
        icon = Icon{which};
        return std::move(*this);
    }
    Button&& named_icon(std::string_view name) && {
        icon = Icon{std::string(name)};
        return std::move(*this);
    }
    template <class F>
    Button&& on_press(F&& function) && {
        action = std::make_shared<const std::function<void()>>(std::forward<F>(function));
        return std::move(*this);
    }
    template <class F>
    Button&& enabled_when(F&& function) && {
        enabled = Source<bool>::from_fn(std::forward<F>(function));
        return std::move(*this);
    }
};

struct ProgressProps {
    bool has_value = false;
    double value = 0;
    bool spinning = false;
    bool large = false;
};

struct ProgressUpdate {
    struct Value {
        double value = 0;
    };
    struct Spinning {
        bool spinning = false;
    };
    std::variant<Value, Spinning> change;
};

struct Progress {
    std::optional<Source<double>> value;
    Source<bool> spinning{true};
    bool large = false;
};

// Label -------------------------------------------------------------------------------------

using LinkCallback = std::shared_ptr<const std::function<void(std::string)>>;

// How a label's lines sit across its width; the numbers are those the backend reads.
enum class TextAlignment : std::uint8_t { Leading = 0, Center = 1, Trailing = 2, Justified = 3 };

struct Label {
    Text text;
    std::vector<qel_spec::TextRun> runs;
    bool markdown = false;
    qel_spec::TextStyle style;  // font and style flags; its scale is replaced by `scale`
    Source<double> scale{1.0};
    std::optional<double> max_text_scale;
    std::optional<Source<Color>> colour;
    std::optional<qel_spec::Underline> underline;
    std::optional<qel_spec::Strikethrough> strikethrough;
    std::optional<std::string> link;
    LinkCallback on_link;
    LinkCallback on_select;
    Source<std::int32_t> max_lines{0};
    Source<qel_spec::Truncation> truncation{qel_spec::Truncation::End};
    Source<double> letter_spacing{0.0};
    Source<double> line_height{0.0};
    bool wrap = true;
    bool dim = false;
    TextAlignment alignment = TextAlignment::Leading;

    explicit Label(Text text) : text(std::move(text)) {}
};

struct LabelProps {
    qel_spec::TextStyle style;
    std::string text;
    std::vector<qel_spec::TextRun> runs;
    std::optional<Color> colour;
    double letter_spacing = 0;
    double line_height = 0;
    std::uint32_t max_lines = 0;
    bool dim = false;
    bool wrap = false;
    bool reports_selection = false;
    qel_spec::Truncation truncation = qel_spec::Truncation::End;
    TextAlignment alignment = TextAlignment::Leading;
};

struct LabelUpdate {
    struct TextOnly {
        std::string text;
    };
    struct Style {
        qel_spec::TextStyle style;
    };
    struct TextAndRuns {
        std::string text;
        std::vector<qel_spec::TextRun> runs;
    };
    struct LineMetrics {
        double letter_spacing = 0;
        double line_height = 0;
        std::int32_t max_lines = 0;
        qel_spec::Truncation truncation = qel_spec::Truncation::End;
    };
    struct Colour {
        std::optional<Color> colour;
    };
    std::variant<TextOnly, Style, TextAndRuns, LineMetrics, Colour> change;
};

// What the label's effects and handlers share.
struct LabelState {
    std::optional<std::string> link;
    std::optional<Color> colour;
    std::optional<qel_spec::Underline> underline;
    std::optional<qel_spec::Strikethrough> strikethrough;
    qel_spec::TextStyle style;
    bool markdown = false;
    qel::BorrowCell<std::string> source_text{"qel-pieces: the label source text is already in use"};
    qel::BorrowCell<std::string> displayed_text{"qel-pieces: the label text is already in use"};

    bool styled_base() const { return link || underline || strikethrough; }
};

struct ResolvedRuns {
    std::string text;
    std::vector<qel_spec::TextRun> runs;
};
ResolvedRuns resolve_runs(LabelState& state, const std::string& source, const std::vector<qel_spec::TextRun>& runs);

// "#route" navigates inside the app; http, https and mailto addresses open with the platform;
// any other scheme is logged and ignored, so a label never hands an arbitrary URI to the desktop.
void perform_link(const std::string& link);

struct Divider {
    bool vertical = false;
};
struct DividerProps {
    bool vertical = false;
};

NodeId mount_label(Label piece, const NodeId& parent);

NodeId mount_divider(Divider piece, const NodeId& parent);

NodeId mount_button(Button piece, const NodeId& parent);
NodeId mount_progress(Progress piece, const NodeId& parent);

}  // namespace qel_pieces::leaves

namespace qel_pieces::sources {

// Keeps a dynamic label text current: each changed string is resolved again without the explicit
// runs (they belong to the initial text) and sent with its runs when the label is styled.
std::optional<qel_reactive::NodeKey> bind_label_text(Text text, qel_core::NodeId node,
                                                     std::shared_ptr<leaves::LabelState> state, bool styled);

}  // namespace qel_pieces::sources
