#include "gamekit/multiplayer.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "decorate.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/texts.hpp"
#include "qel/panic.hpp"
#include "qel/utf8.hpp"
#include "qel_core/layout/text_measure.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_pieces/container_props.hpp"
#include "qel_pieces/containers.hpp"
#include "qel_pieces/structure.hpp"
#include "qel_spec/app.hpp"
#include "qel_spec/text.hpp"

namespace gamekit::multiplayer {

namespace canvas = qel_pieces::canvas;
namespace containers = qel_pieces::containers;
namespace decorators = qel_pieces::decorators;
using decorate::Axis;
using decorate::canvas_of;
using decorate::Decorated;
using qel_core::layout::CrossAlignment;

namespace {

constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kInactiveText{0.6588235294117647, 0.6588235294117647, 0.7372549019607844, 1};
constexpr Rgba kInactiveBorder{0.25882352941176473, 0.25882352941176473, 0.3333333333333333, 1};
constexpr Rgba kPlainCard{0.1411764705882353, 0.1411764705882353, 0.2196078431372549, 1};
constexpr Rgba kDarkPillText{0.09019607843137255, 0.13333333333333333, 0.21568627450980393, 1};
constexpr Rgba kProgressTrack{1, 1, 1, 0.1};

constexpr double kValueSize = 24;
constexpr canvas::FontWeight kValueWeight = canvas::FontWeight::ExtraBold;  // 800

struct BadgeLook {
    std::string_view key;
    bool active;
    bool emphasised;
};

// Indexed by the badge's value.
constexpr std::array<BadgeLook, 6> kBadges = {{
    {"party_turn_badge", true, true},
    {"party_playing_badge", true, false},
    {"party_waiting_badge", false, false},
    {"arena_out", false, false},
    {"party_winner_badge", true, true},
    {"party_finished_badge", false, false},
}};

// A value outside the enumeration (a cast from a stored byte, say) shows as a waiting player.
const BadgeLook& look_of(PartyBadge badge) {
    auto index = static_cast<std::size_t>(badge);
    return index < kBadges.size() ? kBadges[index] : kBadges[static_cast<std::size_t>(PartyBadge::Waiting)];
}

Rgba player_colour(std::size_t player) {
    if (player >= PLAYER_COLORS.size()) {
        qel::panic("gamekit: player index " + std::to_string(player) + " is out of range (0 to 3)");
    }
    return PLAYER_COLORS[player];
}

bool is_letter(char32_t c) {
    if (c < 128) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (c < 170) return false;
    switch (g_unichar_type(static_cast<gunichar>(c))) {
        case G_UNICODE_LOWERCASE_LETTER:
        case G_UNICODE_MODIFIER_LETTER:
        case G_UNICODE_OTHER_LETTER:
        case G_UNICODE_TITLECASE_LETTER:
        case G_UNICODE_UPPERCASE_LETTER:
        case G_UNICODE_LETTER_NUMBER:
            return true;
        default:
            return false;
    }
}

bool is_digit(char32_t c) {
    if (c >= '0' && c <= '9') return true;
    if (c <= 177) return false;
    switch (g_unichar_type(static_cast<gunichar>(c))) {
        case G_UNICODE_DECIMAL_NUMBER:
        case G_UNICODE_LETTER_NUMBER:
        case G_UNICODE_OTHER_NUMBER:
            return true;
        default:
            return false;
    }
}

struct Character {
    char32_t code;
    std::string_view bytes;
};

std::vector<Character> characters_of(std::string_view text) {
    std::vector<Character> result;
    qel_spec::for_each_scalar(text, [&](char32_t code, std::string_view bytes) { result.push_back({code, bytes}); });
    return result;
}

double measured_width(std::string_view text) {
    qel_core::TextStyle font;
    font.weight = kValueWeight;
    return qel_core::measure_text(text, font, kValueSize).width;
}

void draw_value_text(canvas::Painter& painter, std::string_view text, double x, double y, double size, Rgba colour) {
    canvas::CanvasTextStyle style;
    style.weight = kValueWeight;
    style.color = canvas::Color::literal(colour);
    style.size = size;
    style.horizontal_alignment = canvas::HorizontalTextAlignment::Center;
    style.vertical_alignment = canvas::VerticalTextAlignment::Middle;
    canvas::draw_text(painter, text, style, x, y);
}

}  // namespace

void score_value(canvas::Painter& painter, double width, double height, const LocalizedText& value,
                 const LocalizedText& sample, Rgba colour) {
    std::string shown = qel_localization_ui::resolve(value);
    std::string widest = qel_localization_ui::resolve(sample);

    bool valid = qel::is_valid_utf8(shown) && qel::is_valid_utf8(widest);
    std::vector<Character> shown_characters = valid ? characters_of(shown) : std::vector<Character>{};
    bool lettered = !valid;
    for (const Character& character : shown_characters) lettered = lettered || is_letter(character.code);

    // Words (and text that is not even UTF-8) are drawn whole, at the size that fits the sample.
    if (lettered) {
        double measured = measured_width(widest);
        double size = kValueSize;
        if (measured > width && measured > 0) {
            size = std::fmax(1.0, std::fmin(kValueSize, std::fmax(width, 0.0) * kValueSize / measured));
        }
        draw_value_text(painter, shown, width / 2, height / 2, size, colour);
        return;
    }

    // Every digit gets the width of the sample's widest digit, so digits never shift their neighbours.
    std::vector<Character> sample_characters = characters_of(widest);
    double digit = 1;
    for (const Character& character : sample_characters) {
        if (is_digit(character.code)) digit = std::fmax(digit, measured_width(character.bytes));
    }
    auto advance = [&](const Character& character) {
        return is_digit(character.code) ? digit : measured_width(character.bytes);
    };
    double total = 0;
    for (const Character& character : sample_characters) total += advance(character);
    total = std::fmax(1.0, total);

    if (shown_characters.empty()) return;
    double scale = std::fmin(width / total, 1.0);
    double size = kValueSize * scale;
    double x = (total * scale + width) / 2;
    for (auto character = shown_characters.rbegin(); character != shown_characters.rend(); ++character) {
        double step = advance(*character) * scale;
        draw_value_text(painter, character->bytes, x - step / 2, height / 2, size, colour);
        x -= step;
    }
}

void progress_bar(canvas::Painter& painter, double width, Rgba colour, double fraction) {
    canvas::fill(painter, canvas::Shape::rounded_rect(2, 0, 0, width, 4), kProgressTrack);
    if (fraction > 0) {
        canvas::fill(painter, canvas::Shape::rounded_rect(2, 0, 0, width * std::fmin(fraction, 1.0), 4), colour);
    }
}

void crown(canvas::Painter& painter, Rgba colour) {
    canvas::Path outline = canvas::Path{}
                               .move_to(1, 8)
                               .line_to(9, 13)
                               .line_to(15, 3)
                               .line_to(21, 13)
                               .line_to(29, 8)
                               .line_to(25, 22)
                               .line_to(5, 22)
                               .close();
    canvas::fill(painter, canvas::Shape::path(std::move(outline)), colour);
    canvas::fill(painter, canvas::Shape::rounded_rect(1.5, 5, 24, 20, 3), colour);
}

BoxedPiece player_card(LocalizedText name, LocalizedText value, LocalizedText sample, std::size_t player,
                       PartyBadge badge, std::optional<double> progress) {
    Rgba colour = player_colour(player);
    const BadgeLook& look = look_of(badge);
    Rgba name_colour = look.active ? kWhite : kInactiveText;
    Rgba value_colour = look.active ? colour : kInactiveText;

    std::vector<BoxedPiece> rows;
    rows.push_back(Decorated(chrome::styled_text(name, canvas::FontWeight::SemiBold, name_colour, 12))
                       .expand(Axis::Width)
                       .boxed());
    BoxedPiece value_canvas =
        canvas_of([value, sample, value_colour](canvas::Painter& painter, double width, double height) {
            score_value(painter, width, height, value, sample, value_colour);
        });
    // The score is heard after whose it is, as a status cell's value after its caption.
    rows.push_back(Decorated(std::move(value_canvas))
                       .accessibility_label_value(std::move(name), qel_pieces::text_from_localized(value))
                       .frame(std::nullopt, 27)
                       .expand(Axis::Width)
                       .boxed());
    LocalizedText badge_text = qel_localization_ui::localized(catalog(), look.key);
    rows.push_back(Decorated(chrome::styled_text(std::move(badge_text), canvas::FontWeight::Bold, value_colour, 11))
                       .expand(Axis::Width)
                       .boxed());
    if (progress) {
        BoxedPiece bar = canvas_of([colour, fraction = *progress](canvas::Painter& painter, double width, double) {
            progress_bar(painter, width, colour, fraction);
        });
        rows.push_back(Decorated(std::move(bar)).frame(std::nullopt, 4).expand(Axis::Width).boxed());
    }

    decorators::Surface surface;
    surface.radius = {decorators::CornerRadius::Kind::Absolute, 12};
    surface.border = decorators::SurfaceBorder{canvas::Color::literal(look.active ? colour : kInactiveBorder),
                                               look.emphasised ? 2.5 : 1.0};
    Rgba background = look.emphasised
                          ? Rgba{0.22 * colour.red + 0.08, 0.22 * colour.green + 0.08, 0.22 * colour.blue + 0.1, 1}
                          : kPlainCard;
    surface.background = decorators::Paint(background);

    return Decorated(decorate::stack(containers::Axis::Vertical, 0, CrossAlignment::Center, std::move(rows)))
        .padding(3, 3, 3, 3)
        .surface(std::move(surface))
        .expand(Axis::Width)
        .boxed();
}

BoxedPiece status_pill(LocalizedText text, std::optional<Rgba> colour) {
    if (!colour) return chrome::heading(std::move(text), kWhite);
    double luma = 0.3 * colour->red + 0.59 * colour->green + 0.11 * colour->blue;
    Rgba text_colour = luma > 0.53 ? kDarkPillText : kWhite;

    std::vector<BoxedPiece> children;
    children.push_back(
        Decorated(canvas_of([text_colour](canvas::Painter& painter, double, double) { crown(painter, text_colour); }))
            .frame(30, 30)
            .boxed());
    // A long outcome ("الفوز من نصيب اللاعب ٢!") takes a second line rather than losing its end.
    children.push_back(Decorated(decorate::label(std::move(text), {.kind = qel_spec::TextStyleKind::Heading,
                                                                   .weight = canvas::FontWeight::ExtraBold,
                                                                   .colour = text_colour,
                                                                   .wrap = true}))
                           .expand(Axis::Width)
                           .boxed());
    return Decorated(decorate::stack(containers::Axis::Horizontal, 9, CrossAlignment::Center, std::move(children)))
        .padding(10, 10, 10, 10)
        .background(*colour)
        .rounded_corners(12)
        .expand(Axis::Width)
        .max_width(300)
        .boxed();
}

BoxedPiece turn_status(std::function<std::string()> text, std::function<Rgba()> colour, qel_pieces::ElementId id) {
    return decorate::Decorated(decorate::text_label(qel_pieces::Text::dynamic(std::move(text)),
                                                    {.kind = qel_spec::TextStyleKind::Subheading,
                                                     .weight = qel_pieces::canvas::FontWeight::SemiBold,
                                                     .alignment = qel_pieces::leaves::TextAlignment::Center,
                                                     .wrap = true},
                                                    std::move(colour)))
        .element_id(std::move(id))
        .boxed();
}

BoxedPiece player_heading(LocalizedText text, std::optional<std::size_t> player) {
    Rgba colour = player ? player_colour(*player) : kWhite;
    return chrome::styled_text(std::move(text), canvas::FontWeight::ExtraBold, colour, 22);
}

BoxedPiece players_row(std::function<std::uint8_t()> key, std::function<std::vector<BoxedPiece>()> cards,
                       double spacing) {
    namespace structure = qel_pieces::structure;
    BoxedPiece region = qel_pieces::make_piece([key = std::move(key), cards = std::move(cards),
                                                spacing](const qel_core::NodeId& parent) {
        // The region sits in a laid-out container: in a bare group the cards would get no room.
        containers::StackOptions options;
        options.axis = containers::Axis::Horizontal;
        options.alignment = CrossAlignment::Center;
        qel_core::NodeId holder = qel_core::tree::mount_element_with_layout(
            parent, "qel.container", qel_core::AnyValue(decorators::ContainerProps{}),
            containers::stack_layout(options), {}, false);
        structure::KeyedRegion keyed;
        keyed.conditional.condition = structure::shared_fn([] { return true; });
        keyed.conditional.then_branch = structure::shared_fn([] { return qel_pieces::ChildBuilder(); });
        keyed.key = structure::shared_fn([key]() -> std::optional<std::uint8_t> { return key(); });
        keyed.builder = std::make_shared<const std::function<qel_pieces::ChildBuilder(std::uint8_t)>>(
            [cards, spacing](std::uint8_t) {
                return qel_pieces::ChildBuilder(
                    Decorated(decorate::stack(containers::Axis::Horizontal, spacing, CrossAlignment::Center, cards()))
                        .expand(Axis::Width)
                        .boxed());
            });
        structure::mount_keyed(std::move(keyed), holder);
        return holder;
    });
    return Decorated(std::move(region)).expand(Axis::Width).boxed();
}

namespace {

// One drawn card's reading: label and value read again, tracked, from the card at `index`; a card
// that went away reads as nothing until its region is rebuilt without it.
BoxedPiece card_reading(std::shared_ptr<const std::function<std::vector<DrawnCard>()>> cards, std::size_t index) {
    auto part = [cards, index](bool value) {
        return qel_pieces::Text::dynamic([cards, index, value]() -> std::string {
            std::vector<DrawnCard> now = (*cards)();
            if (index >= now.size()) return {};
            return qel_localization_ui::resolve(value ? now[index].value : now[index].name);
        });
    };
    BoxedPiece reading = qel_pieces::make_piece(
        [drawn = canvas_of([](canvas::Painter&, double, double) {}), part](const qel_core::NodeId& parent) mutable {
            qel_pieces::AccessibilitySpec spec;
            spec.label = part(false);
            spec.value = part(true);
            return decorators::accessible({std::move(spec), qel_pieces::ChildBuilder(std::move(drawn))}, parent);
        });
    return Decorated(std::move(reading)).frame(std::nullopt, 0).expand(Axis::Width).boxed();
}

// Whether a drawn text is a count: it holds a digit of some script.
bool has_digit(std::string_view text) {
    for (const Character& character : characters_of(text)) {
        if (is_digit(character.code)) return true;
    }
    return false;
}

}  // namespace

BoxedPiece with_drawn_cards(BoxedPiece canvas, std::function<std::vector<DrawnCard>()> cards) {
    auto shared = std::make_shared<const std::function<std::vector<DrawnCard>()>>(std::move(cards));
    // Rebuilt only when the number of cards changes; each reading follows its own card.
    BoxedPiece readings =
        players_row([shared] { return static_cast<std::uint8_t>(std::min<std::size_t>((*shared)().size(), 255)); },
                    [shared] {
                        std::vector<BoxedPiece> each;
                        const std::size_t count = std::min<std::size_t>((*shared)().size(), 255);
                        for (std::size_t i = 0; i < count; ++i) each.push_back(card_reading(shared, i));
                        return each;
                    },
                    0);
    std::vector<BoxedPiece> parts;
    parts.push_back(Decorated(std::move(canvas)).expand(Axis::Both).boxed());
    parts.push_back(Decorated(std::move(readings)).frame(std::nullopt, 0).expand(Axis::Width).boxed());
    return Decorated(decorate::stack(containers::Axis::Vertical, 0, CrossAlignment::Center, std::move(parts)))
        .expand(Axis::Both)
        .boxed();
}

std::vector<std::string> heard_names() {
    std::vector<std::string> heard;
    for (qel_core::NodeId node : qel_core::tree::all_elements()) {
        std::optional<qel_core::tree::AccessibilitySnapshot> record = qel_core::tree::accessibility_snapshot(node);
        if (!record) continue;
        if (std::optional<std::string> name = qel_spec::accessible_name(record->label, record->value)) {
            heard.push_back(qel_localization::without_isolation_marks(*name));
        }
    }
    return heard;
}

std::vector<std::string> unheard_drawn_cards() {
    using qel_localization::without_isolation_marks;
    // The names a player card is drawn with.
    std::vector<std::string> names;
    names.push_back(without_isolation_marks(qel_localization_ui::resolve(label_party_computer())));
    for (std::int64_t n = 1; n <= 4; ++n) {
        names.push_back(without_isolation_marks(
            qel_localization_ui::resolve(qel_localization_ui::localized(catalog(), "party_player").arg("n", n))));
    }
    const std::vector<std::string> heard = heard_names();
    std::vector<std::string> findings;
    for (auto& [node, drawn] : qel_pieces::canvas::drawn_texts()) {
        std::optional<qel_core::tree::ScreenPresence> presence = qel_core::tree::screen_presence(node);
        if (!presence || !presence->shown) continue;
        for (std::size_t i = 0; i + 1 < drawn.size(); ++i) {
            std::string name = without_isolation_marks(drawn[i]);
            std::string number = without_isolation_marks(drawn[i + 1]);
            if (std::ranges::find(names, name) == names.end() || !has_digit(number)) continue;
            std::string card = name + " " + number;
            if (std::ranges::find(heard, card) == heard.end()) findings.push_back(card + " is drawn, never heard");
        }
    }
    return findings;
}

}  // namespace gamekit::multiplayer
