#include "gamekit/chrome.hpp"

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "decorate.hpp"
#include "gamekit/board_cards.hpp"
#include "gamekit/canvas.hpp"
#include "gamekit/texts.hpp"
#include "qel_core/layout/content.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_pieces/containers_scroll.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_pieces/text.hpp"
#include "qel_reactive/reactive.hpp"
#include "gamekit/screen_hooks.hpp"
#include "element_ids.hpp"

// Declared here as well as with the close-game hook: both are where the id is used.
GAMEKIT_ID("close_game");

namespace gamekit::chrome {

namespace canvas = qel_pieces::canvas;
namespace containers = qel_pieces::containers;
namespace leaves = qel_pieces::leaves;
using decorate::Axis;
using decorate::canvas_of;
using decorate::Decorated;
using decorate::label;
using qel_core::layout::CrossAlignment;
using qel_pieces::NodeId;

namespace {

using canvas::FontWeight;
using leaves::TextAlignment;
using qel_spec::TextStyleKind;
constexpr Rgba kCardBackground{0.08, 0.08, 0.18, 1};

// A filled button; an absent fill keeps the style's own.
BoxedPiece filled_button(LocalizedText title, std::optional<Rgba> fill, Hook action, bool enabled = true) {
    leaves::Button button(qel_pieces::text_from_localized(std::move(title)));
    button.enabled = qel_pieces::Source<bool>(enabled);
    button.style = leaves::ButtonStyle{leaves::ButtonStyle::Kind::Suggested, {}};
    if (fill) button.tint = qel_pieces::Source<canvas::Color>(canvas::Color::literal(*fill));
    button.action = std::move(action);
    return qel_pieces::make_piece([button = std::move(button)](const NodeId& parent) mutable {
        return leaves::mount_button(std::move(button), parent);
    });
}

Hook close_action() {
    return hook_of([] { close_game(); });
}

qel_core::TextStyle font_of(FontWeight weight) {
    qel_core::TextStyle font;
    font.weight = weight;
    return font;
}

BoxedPiece title_of(LocalizedText title) {
    return Decorated(styled_text(std::move(title), FontWeight::ExtraBold, contrast_color(0.85), 22))
        .expand(Axis::Width)
        .boxed();
}

BoxedPiece pause_button(ElementId pause_id, std::function<void()> pause_action) {
    return Decorated(canvas_of([](canvas::Painter& painter, double width, double height) {
               draw_pause_glyph(painter, contrast_color(0.7), width / 2, height / 2, 24);
           }))
        .tap_action(hook_of(std::move(pause_action)))
        .accessibility_label(label_gk_pause())
        .accessibility_role(qel_spec::AccessibleRole::Button)
        .frame(44, 44)
        .element_id(std::move(pause_id))
        .boxed();
}

BoxedPiece bar_row(BoxedPiece title, BoxedPiece trailing) {
    std::vector<BoxedPiece> children;
    children.push_back(close_button());
    children.push_back(std::move(title));
    children.push_back(std::move(trailing));
    return Decorated(decorate::stack(containers::Axis::Horizontal, 0, CrossAlignment::Center, std::move(children)))
        .padding(0, 8, 0, 8)
        .boxed();
}

}  // namespace

void close_glyph(canvas::Painter& painter, double width, double height) {
    double r = 0.4 * std::fmin(width, height);
    canvas::fill(painter, canvas::Shape::ellipse(width / 2 - r, height / 2 - r, 2 * r, 2 * r),
                 Rgba{0.5, 0.5, 0.55, 0.35});
    draw_cross_glyph(painter, contrast_color(0.92), width / 2, height / 2, 1.2 * r);
}

void fitted_text(canvas::Painter& painter, double width, double height, const LocalizedText& text, double size,
                 Rgba colour, FontWeight weight) {
    std::string resolved = qel_localization_ui::resolve(text);
    double fitted = fit_font_size(resolved, font_of(weight), size, width);
    double drawn = std::fmin(fitted, 0.75 * height);
    // Below 10 points a title is no longer legible; leaving it out reads better than a smudge.
    if (!(drawn >= 10)) return;
    draw_centered_text(painter, resolved, colour, width / 2, height / 2, drawn, weight);
}

void caption_text(canvas::Painter& painter, double width, double height, const LocalizedText& text, Rgba colour) {
    constexpr FontWeight kWeight = FontWeight::Normal;
    std::string resolved = qel_localization_ui::resolve(text);
    double size = fit_font_size(resolved, font_of(kWeight), 12, width);
    draw_centered_text(painter, resolved, colour, width / 2, height / 2, size, kWeight);
}

void scrim(canvas::Painter& painter, double width, double height) {
    canvas::fill(painter, canvas::Shape::rect(0, 0, width, height), Rgba{0, 0, 0, 0.72});
}

BoxedPiece heading(LocalizedText text, Rgba colour) {
    // A long title ("Choose Difficulty" at this size) takes a second line rather than losing its end.
    return label(std::move(text), {.kind = TextStyleKind::Display,
                                   .weight = FontWeight::Black,
                                   .alignment = TextAlignment::Center,
                                   .colour = colour,
                                   .wrap = true});
}

BoxedPiece section_label(LocalizedText text) {
    return label(std::move(text), {.kind = TextStyleKind::Label,
                                   .weight = FontWeight::SemiBold,
                                   .alignment = TextAlignment::Leading,
                                   .colour = {1, 1, 1, 0.55}});
}

namespace {

// The drop-down a row's control is, through the wrappers around it (a frame, an id), if it is one.
std::optional<NodeId> picker_in(NodeId node) {
    for (int depth = 0; depth < 8; ++depth) {
        if (qel_core::tree::kind_of(node) == std::optional<std::string>("qel.picker")) return node;
        if (qel_core::tree::child_count(node) != 1) return std::nullopt;
        std::optional<NodeId> child = qel_core::tree::first_child(node);
        if (!child) return std::nullopt;
        node = *child;
    }
    return std::nullopt;
}

// A drop-down shows only its chosen option: a screen reader names it by its row's text, in the
// language of the moment. A switch is named where it is made, and a value label reads as itself.
BoxedPiece named_by_row(LocalizedText text, BoxedPiece control) {
    return qel_pieces::make_piece([text = std::move(text), control = std::move(control)](const NodeId& parent) mutable {
        NodeId node = qel_pieces::build(std::move(control), parent);
        if (std::optional<NodeId> picker = picker_in(node)) {
            qel_pieces::Text name = qel_pieces::text_from_localized(text);
            qel_reactive::create_render_effect([picker = *picker, name] {
                qel_core::Accessibility record;
                record.label = qel_pieces::text_get(name);
                qel_reactive::untrack([&] { qel_core::tree::set_accessibility(picker, record); });
            });
        }
        return node;
    });
}

}  // namespace

BoxedPiece setting_row(LocalizedText text, BoxedPiece control) {
    std::vector<BoxedPiece> children;
    LocalizedText name = text;
    children.push_back(Decorated(label(std::move(text), {.kind = TextStyleKind::Body, .colour = {1, 1, 1, 0.85}}))
                           .expand(Axis::Width)
                           .boxed());
    children.push_back(named_by_row(std::move(name), std::move(control)));
    return Decorated(decorate::stack(containers::Axis::Horizontal, 0, CrossAlignment::Center, std::move(children)))
        .expand(Axis::Width)
        .max_width(300)
        .boxed();
}

BoxedPiece styled_text(LocalizedText text, FontWeight weight, Rgba colour, double size) {
    BoxedPiece drawn = canvas_of([text, weight, colour, size](canvas::Painter& painter, double width, double height) {
        fitted_text(painter, width, height, text, size, colour, weight);
    });
    return Decorated(std::move(drawn)).accessibility_label(std::move(text)).frame(std::nullopt, 1.5 * size).boxed();
}

BoxedPiece accent_caption(LocalizedText text) {
    Rgba colour = contrast_color(0.55);
    BoxedPiece drawn = canvas_of([text, colour](canvas::Painter& painter, double width, double height) {
        caption_text(painter, width, height, text, colour);
    });
    return Decorated(std::move(drawn))
        .accessibility_label(std::move(text))
        .frame(std::nullopt, 13.8)
        .expand(Axis::Width)
        .min_width(64)
        .boxed();
}

BoxedPiece close_button() {
    return Decorated(canvas_of(close_glyph))
        .tap_action(close_action())
        .accessibility_label(label_gk_close())
        .accessibility_role(qel_spec::AccessibleRole::Button)
        .frame(44, 44)
        .element_id(ElementId::from_static("close_game"))
        .boxed();
}

BoxedPiece close_game_button(Rgba fill, ElementId id) {
    return Decorated(filled_button(label_gk_close(), fill, close_action()))
        .frame(180, std::nullopt)
        .element_id(std::move(id))
        .boxed();
}

BoxedPiece placeholder() { return Decorated(canvas_of(scrim)).input_sink().expand(Axis::Both).boxed(); }

BoxedPiece status_row(std::vector<BoxedPiece> cells) {
    double cap = cells.empty() ? 112.0 : 112.0 * static_cast<double>(cells.size());
    std::vector<BoxedPiece> expanded;
    expanded.reserve(cells.size());
    for (BoxedPiece& cell : cells) expanded.push_back(Decorated(std::move(cell)).expand(Axis::Width).boxed());
    return Decorated(decorate::stack(containers::Axis::Horizontal, 0, CrossAlignment::Center, std::move(expanded)))
        .expand(Axis::Width)
        .max_width(cap)
        .padding(0, 8, 2, 8)
        .boxed();
}

BoxedPiece title_bar(LocalizedText title) {
    BoxedPiece spacer = Decorated(decorate::empty_node()).frame(44, std::nullopt).boxed();
    return bar_row(title_of(std::move(title)), std::move(spacer));
}

BoxedPiece top_bar(LocalizedText title, ElementId pause_id, std::function<void()> pause_action) {
    return bar_row(title_of(std::move(title)), pause_button(std::move(pause_id), std::move(pause_action)));
}

BoxedPiece top_bar(LocalizedText title, std::function<Rgba()> title_colour, ElementId pause_id,
                   std::function<void()> pause_action) {
    BoxedPiece heading = canvas_of(
        [title, title_colour = std::move(title_colour)](canvas::Painter& painter, double width, double height) {
            fitted_text(painter, width, height, title, 22, title_colour(), FontWeight::ExtraBold);
        });
    heading =
        Decorated(std::move(heading)).accessibility_label(title).frame(std::nullopt, 33).expand(Axis::Width).boxed();
    return bar_row(std::move(heading), pause_button(std::move(pause_id), std::move(pause_action)));
}

// The gap between the text and the scroll bar beside it (the bar's own width the scroll view leaves
// out of the text's).
constexpr double kScrollBarGap = 6;

BoxedPiece instructions_card(LocalizedText title, std::vector<Paragraph> paragraphs, ElementId done_id,
                             std::function<void()> done_action) {
    std::vector<BoxedPiece> labels;
    labels.reserve(paragraphs.size());
    for (Paragraph& paragraph : paragraphs) {
        if (paragraph.kind == Paragraph::Kind::Heading) {
            labels.push_back(label(std::move(paragraph.text), {.kind = TextStyleKind::Emphasis}));
        } else {
            labels.push_back(
                label(std::move(paragraph.text),
                      {.kind = TextStyleKind::Body, .colour = {1, 1, 1, 0.85}, .wrap = true, .markdown = true}));
        }
    }
    BoxedPiece column =
        Decorated(decorate::stack(containers::Axis::Vertical, 10, CrossAlignment::Start, std::move(labels)))
            .expand(Axis::Width)
            .max_width(300)
            .boxed();
    // The area is as tall as the rules, up to its limit; only longer rules scroll.
    BoxedPiece scroll = qel_pieces::make_piece([column = std::move(column)](const NodeId& parent) mutable {
        NodeId holder = qel_core::tree::mount_layout_node(parent, std::make_shared<FittedLayout>(), {}, false);
        containers::ScrollOptions options;
        options.axis = containers::Axis::Vertical;
        // Rules longer than the card's room go on below its edge: the bar says so, beside the text
        // rather than over it.
        options.indicators_always = true;
        options.insets.trailing = kScrollBarGap;
        options.content = qel_pieces::ChildBuilder(std::move(column));
        containers::scroll(std::move(options), holder);
        return holder;
    });

    std::vector<BoxedPiece> children;
    children.push_back(label(std::move(title), {.kind = TextStyleKind::Heading, .weight = FontWeight::Bold}));
    children.push_back(Decorated(std::move(scroll)).max_height(360).boxed());
    BoxedPiece done = Decorated(filled_button(label_gk_done(), std::nullopt, hook_of(std::move(done_action))))
                          .element_id(std::move(done_id))
                          .boxed();
    // Done is the card's default: it takes the focus as the card shows, so Enter closes the card
    // (the text above it still takes the focus by Tab, and the arrows then scroll it).
    children.push_back(qel_pieces::make_piece([done = std::move(done)](const NodeId& parent) mutable {
        NodeId built = qel_pieces::build(std::move(done), parent);
        qel_reactive::post_main([built] { qel_core::tree::focus_element(built, true); });
        return built;
    }));
    return Decorated(decorate::stack(containers::Axis::Vertical, 12, CrossAlignment::Start, std::move(children)))
        .expand(Axis::Width)
        .max_width(300)
        .padding(24, 24, 24, 24)
        .background(kCardBackground)
        .rounded_corners(20)
        .max_width(380)
        .padding(8, 8, 8, 8)
        .boxed();
}

BoxedPiece card(std::vector<BoxedPiece> rows, double spacing, ElementId id) {
    BoxedPiece column = decorate::stack(containers::Axis::Vertical, spacing, CrossAlignment::Center, std::move(rows));
    return Decorated(modal_card(std::move(column))).element_id(std::move(id)).boxed();
}

BoxedPiece card_button(LocalizedText title, std::optional<Rgba> fill, ElementId id, std::function<void()> action,
                       bool enabled) {
    return Decorated(filled_button(std::move(title), fill, hook_of(std::move(action)), enabled))
        .frame(180, std::nullopt)
        .element_id(std::move(id))
        .boxed();
}

BoxedPiece result_value(LocalizedText caption, std::string value, Rgba colour, ElementId id) {
    std::vector<BoxedPiece> children;
    children.push_back(
        label(std::move(caption),
              {.kind = qel_spec::TextStyleKind::Label, .alignment = TextAlignment::Center, .colour = {1, 1, 1, 0.55}}));
    children.push_back(
        decorate::text_label(qel_pieces::Text(std::move(value)),
                             {.weight = FontWeight::Bold, .alignment = TextAlignment::Center, .colour = colour}));
    BoxedPiece column = decorate::stack(containers::Axis::Vertical, 2, CrossAlignment::Center, std::move(children));
    return Decorated(std::move(column)).element_id(std::move(id)).boxed();
}

BoxedPiece check_mark(Rgba colour) {
    return Decorated(canvas_of([colour](canvas::Painter& painter, double width, double height) {
               draw_check_glyph(painter, colour, width / 2, height / 2, 18);
           }))
        .frame(24, 24)
        .boxed();
}

void status_cell_text(canvas::Painter& painter, double width, double height, const std::string& caption,
                      Rgba caption_colour, const std::string& value, Rgba value_colour) {
    constexpr FontWeight kCaptionWeight = FontWeight::Normal;
    constexpr FontWeight kValueWeight = FontWeight::Bold;
    double caption_size = fit_font_size(caption, font_of(kCaptionWeight), 12, width);
    draw_centered_text(painter, caption, caption_colour, width / 2, 6.9, caption_size, kCaptionWeight);
    double value_size = fit_font_size(value, font_of(kValueWeight), 18, width);
    // Before the first layout the cell has no height; the value then sits just under the caption.
    double value_y = height > 0 ? (height + 14.8) / 2 : 7.4;
    draw_centered_text(painter, value, value_colour, width / 2, value_y, value_size, kValueWeight);
}

BoxedPiece status_cell(LocalizedText caption, std::function<std::string()> value, Rgba value_colour, ElementId id) {
    return status_cell(
        std::move(caption), std::move(value), [value_colour] { return value_colour; }, std::move(id));
}

BoxedPiece status_cell(LocalizedText caption, std::function<std::string()> value, std::function<Rgba()> value_colour,
                       ElementId id) {
    Rgba caption_colour = contrast_color(0.55);
    BoxedPiece drawn = canvas_of(
        [caption, value, caption_colour, value_colour](canvas::Painter& painter, double width, double height) {
            status_cell_text(painter, width, height, qel_localization_ui::resolve(caption), caption_colour, value(),
                             value_colour());
        });
    // Screen readers and automation read the number the canvas only draws.
    return Decorated(std::move(drawn))
        .accessibility_label_value(std::move(caption), qel_pieces::Text::dynamic(std::move(value)))
        .frame(std::nullopt, 35.5)
        .expand(Axis::Width)
        .min_width(64)
        .element_id(std::move(id))
        .boxed();
}

BoxedPiece game_screen(BoxedPiece top_bar, BoxedPiece status_area, BoxedPiece main, BoxedPiece bottom) {
    BoxedPiece board = qel_pieces::make_piece([main = std::move(main)](const NodeId& parent) mutable {
        NodeId container = qel_core::tree::mount_element_with_layout(
            parent, "qel.container", qel_core::AnyValue(qel_pieces::decorators::ContainerProps{}),
            std::make_shared<qel_core::layout::OverlayLayout>(false, qel_core::layout::Alignment::Center), {}, false);
        if (main) qel_pieces::build(std::move(main), container);
        return container;
    });
    std::vector<BoxedPiece> children;
    children.push_back(std::move(top_bar));
    children.push_back(std::move(status_area));
    children.push_back(Decorated(std::move(board)).expand(Axis::Both).boxed());
    children.push_back(std::move(bottom));
    return Decorated(decorate::stack(containers::Axis::Vertical, 0, CrossAlignment::Center, std::move(children)))
        .expand(Axis::Both)
        .boxed();
}

}  // namespace gamekit::chrome
