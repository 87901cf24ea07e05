// The three pages a round passes through: the deck list, the play page with its canvas and
// buttons, and the results.

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "charades/draw.hpp"
#include "charades/screen.hpp"
#include "charades/texts.hpp"
#include "element_ids.hpp"
#include "gamekit/cards.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/screen_hooks.hpp"
#include "gamekit/texts.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_pieces/container_props.hpp"
#include "qel_pieces/containers.hpp"
#include "qel_pieces/containers_scroll.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_pieces/leaves.hpp"

CH_ID("ch_decks");
CH_ID("ch_deck_list");
CH_ID("ch_instructions");
CH_ID("ch_settings");
CH_KEYED_ID("ch_deck");
CH_KEYED_ID("ch_deck_meta");
CH_ID("ch_canvas");
CH_ID("ch_pause");
CH_ID("ch_back");
CH_ID("ch_start");
CH_ID("ch_pass");
CH_ID("ch_correct");
CH_ID("ch_results");
CH_ID("ch_score");
CH_ID("ch_again");
CH_ID("ch_to_decks");
CH_ID("ch_new_best");

namespace charades {

namespace {

namespace canvas = qel_pieces::canvas;
namespace containers = qel_pieces::containers;
namespace leaves = qel_pieces::leaves;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using gamekit::decorate::LabelLook;
using qel_core::NodeId;
using qel_core::layout::CrossAlignment;
using qel_pieces::ElementId;
using qel_spec::TextStyleKind;

constexpr Rgba kTextWhite{1, 1, 1, 1};
constexpr Rgba kDecksBlue{0.3, 0.55, 0.95, 1.0};

using ScreenPtr = std::shared_ptr<Screen>;

BoxedPiece column(double spacing, CrossAlignment alignment, std::vector<BoxedPiece> children) {
    return gamekit::decorate::stack(containers::Axis::Vertical, spacing, alignment, std::move(children));
}

BoxedPiece row(double spacing, std::vector<BoxedPiece> children) {
    return gamekit::decorate::stack(containers::Axis::Horizontal, spacing, CrossAlignment::Center, std::move(children));
}

// Lines that wrap as a flow's do, each centred in the width it is given: the flow itself starts
// every line at the leading edge.
class CentredLines final : public qel_core::layout::Layout {
public:
    CentredLines(double spacing, double line_spacing) : flow_(spacing, line_spacing, CrossAlignment::Center, false) {}

    qel_core::layout::Size measure(qel_core::layout::LayoutHost& host, const std::vector<NodeId>& children,
                                   qel_core::layout::SizeProposal proposal) override {
        return flow_.measure(host, children, proposal);
    }

    void place(qel_core::layout::LayoutHost& host, const std::vector<NodeId>& children,
               qel_core::layout::Rect bounds) override {
        const std::vector<NodeId> items = qel_core::layout::flatten_children(host, children);
        if (items.empty()) return;
        const qel_core::layout::FlowBreak broken =
            qel_core::layout::FlowLayout::break_lines(false, host, items, flow_.spacing, bounds.width);
        double line_y = 0;
        for (const qel_core::layout::FlowLine& line : broken.lines) {
            double width = static_cast<double>(line.end - line.first - 1) * flow_.spacing;
            for (std::size_t i = line.first; i < line.end; ++i) width += broken.sizes[i].width;
            double x = std::max((bounds.width - width) / 2, 0.0);
            for (std::size_t i = line.first; i < line.end; ++i) {
                const qel_core::layout::Size size = broken.sizes[i];
                host.place_child(items[i],
                                 {x, line_y + std::max((line.height - size.height) / 2, 0.0), size.width, size.height});
                x += size.width + flow_.spacing;
            }
            line_y += line.height + flow_.line_spacing;
        }
    }

private:
    qel_core::layout::FlowLayout flow_;
};

// Children laid out in lines that wrap, each line centred.
BoxedPiece flow(double spacing, double line_spacing, std::vector<BoxedPiece> children) {
    return qel_pieces::make_piece(
        [spacing, line_spacing, children = std::move(children)](const NodeId& parent) mutable {
            NodeId element = qel_core::tree::mount_element_with_layout(
                parent, "qel.container", qel_core::AnyValue(qel_pieces::decorators::ContainerProps{}),
                std::make_shared<CentredLines>(spacing, line_spacing), {}, false);
            for (BoxedPiece& child : children) qel_pieces::build(std::move(child), element);
            return element;
        });
}

// The piece centred in the width it is given.
BoxedPiece centred(BoxedPiece piece) {
    BoxedPiece holder = qel_pieces::make_piece([piece = std::move(piece)](const NodeId& parent) mutable {
        NodeId container = qel_core::tree::mount_element_with_layout(
            parent, "qel.container", qel_core::AnyValue(qel_pieces::decorators::ContainerProps{}),
            std::make_shared<qel_core::layout::OverlayLayout>(false, qel_core::layout::Alignment::Center), {}, false);
        qel_pieces::build(std::move(piece), container);
        return container;
    });
    return Decorated(std::move(holder)).expand(Axis::Width).boxed();
}

BoxedPiece scrolled(BoxedPiece content) {
    return qel_pieces::make_piece([content = std::move(content)](const NodeId& parent) mutable {
        containers::ScrollOptions options;
        options.axis = containers::Axis::Vertical;
        options.content = qel_pieces::ChildBuilder(std::move(content));
        return containers::scroll(std::move(options), parent);
    });
}

BoxedPiece plain_text(std::string text, LabelLook look) {
    return gamekit::decorate::text_label(qel_pieces::Text(std::move(text)), look);
}

// A piece whose accessible label is `label`, read again whenever what it reads changes.
BoxedPiece labelled(BoxedPiece piece, qel_pieces::Text label) {
    return qel_pieces::make_piece([piece = std::move(piece), label = std::move(label)](const NodeId& parent) mutable {
        qel_pieces::AccessibilitySpec spec;
        spec.label = std::move(label);
        return qel_pieces::decorators::accessible({std::move(spec), qel_pieces::ChildBuilder(std::move(piece))},
                                                  parent);
    });
}

BoxedPiece filled_button(LocalizedText title, std::optional<Rgba> fill, ElementId id, std::function<void()> action) {
    leaves::Button button(qel_pieces::text_from_localized(std::move(title)));
    button.style = fill ? leaves::ButtonStyle{leaves::ButtonStyle::Kind::Suggested, {}}
                        : leaves::ButtonStyle{leaves::ButtonStyle::Kind::Plain, {}};
    if (fill) button.tint = qel_pieces::Source<canvas::Color>(canvas::Color::literal(*fill));
    button.action = gamekit::hook_of(std::move(action));
    BoxedPiece piece = qel_pieces::make_piece([button = std::move(button)](const NodeId& parent) mutable {
        return leaves::mount_button(std::move(button), parent);
    });
    return Decorated(std::move(piece)).element_id(std::move(id)).boxed();
}

BoxedPiece deck_tile(const ScreenPtr& screen, const Deck& deck) {
    std::vector<BoxedPiece> lines;
    lines.push_back(plain_text(deck.title, {.kind = TextStyleKind::Heading, .weight = canvas::FontWeight::Bold}));
    lines.push_back(plain_text(deck.blurb, {.kind = TextStyleKind::Body, .colour = {1, 1, 1, 0.85}, .wrap = true}));
    std::string id(deck.id);
    // The meta line follows the records: a reset from the settings card shows at once, not only
    // once the list is built again.
    qel_pieces::Text meta = qel_pieces::Text::dynamic([screen, id, count = deck.card_count()] {
        screen->changed.track();
        std::uint32_t best = screen->play.borrow()->records.best_of(id);
        return qel_localization_ui::resolve(deck_meta(count, best));
    });
    lines.push_back(Decorated(gamekit::decorate::text_label(std::move(meta),
                                                            {.kind = TextStyleKind::Detail, .colour = {1, 1, 1, 0.7}}))
                        .element_id(ElementId("ch_deck_meta:" + deck_element_id(deck.id).substr(8)))
                        .boxed());
    BoxedPiece tile = Decorated(column(6, CrossAlignment::Start, std::move(lines)))
                          .min_width(150)
                          .padding(14, 14, 14, 14)
                          .background(deck_color(deck.id))
                          .rounded_corners(16)
                          .boxed();
    return Decorated(labelled(std::move(tile), qel_pieces::Text(deck.title)))
        .tap_action(gamekit::hook_of([screen, id] { screen->start_deck(id); }))
        .element_id(ElementId(deck_element_id(deck.id)))
        .expand(Axis::Width)
        .boxed();
}

BoxedPiece play_canvas(const ScreenPtr& screen) {
    canvas::Canvas piece;
    piece.draw = [screen, measure = canvas_measure()](canvas::Painter& painter, double width, double height) {
        screen->changed.track();
        auto reading = screen->play.borrow();
        draw_play_canvas(painter, *reading, width, height, measure);
    };
    BoxedPiece board = gamekit::decorate::input_board(
        std::move(piece), {},
        [screen](const qel_core::NativeEvent& event) {
            const auto* key = event.as<qel_core::event::Key>();
            if (event.kind != qel_core::EventKind::Key || key == nullptr) return;
            if (key->phase == qel_core::event::KeyPhase::Released) return;
            qel_reactive::untrack([&] { screen->on_key(key->name); });
        },
        screen->canvas_focused);
    qel_pieces::Text label = qel_pieces::Text::dynamic([screen] {
        screen->card_changed.track();
        return qel_localization_ui::resolve(card_label(screen->current_card()));
    });
    return Decorated(labelled(std::move(board), std::move(label)))
        .element_id(ElementId::from_static("ch_canvas"))
        .expand(Axis::Both)
        .boxed();
}

BoxedPiece ready_buttons(const ScreenPtr& screen) {
    std::vector<BoxedPiece> buttons;
    buttons.push_back(filled_button(text("ch_back"), std::nullopt, ElementId::from_static("ch_back"),
                                    [screen] { screen->back_to_decks(); }));
    buttons.push_back(filled_button(text("ch_start"), kCorrectGreen, ElementId::from_static("ch_start"),
                                    [screen] { screen->start_countdown(); }));
    return centred(flow(16, 16, std::move(buttons)));
}

BoxedPiece answer_buttons(const ScreenPtr& screen) {
    std::vector<BoxedPiece> buttons;
    buttons.push_back(Decorated(filled_button(text("ch_pass"), kPassOrange, ElementId::from_static("ch_pass"),
                                              [screen] { screen->answer(true); }))
                          .expand(Axis::Width)
                          .boxed());
    buttons.push_back(Decorated(filled_button(text("ch_correct"), kCorrectGreen, ElementId::from_static("ch_correct"),
                                              [screen] { screen->answer(false); }))
                          .expand(Axis::Width)
                          .boxed());
    return centred(Decorated(row(16, std::move(buttons))).expand(Axis::Width).max_width(520).boxed());
}

BoxedPiece answer_row(const Answer& answer) {
    Rgba colour = answer.passed ? Rgba{1, 1, 1, 0.55} : kTextWhite;
    std::vector<BoxedPiece> parts;
    parts.push_back(Decorated(plain_text(answer.word, {.kind = TextStyleKind::Body, .colour = colour}))
                        .expand(Axis::Width)
                        .boxed());
    bool passed = answer.passed;
    parts.push_back(Decorated(gamekit::decorate::canvas_of([passed](canvas::Painter& painter, double w, double h) {
                        if (passed) {
                            gamekit::draw_cross_glyph(painter, Rgba{1, 1, 1, 0.55}, w / 2, h / 2, 14);
                        } else {
                            gamekit::draw_check_glyph(painter, kCorrectGreen, w / 2, h / 2, 16);
                        }
                    }))
                        .frame(22, 22)
                        .boxed());
    return Decorated(row(8, std::move(parts))).expand(Axis::Width).max_width(300).boxed();
}

}  // namespace

BoxedPiece deck_list_page(const ScreenPtr& screen) {
    std::vector<BoxedPiece> tiles;
    {
        auto reading = screen->play.borrow();
        for (const Deck& deck : reading->decks) tiles.push_back(deck_tile(screen, deck));
    }
    std::vector<BoxedPiece> buttons;
    buttons.push_back(gamekit::cards::button({gamekit::label_gk_instructions(), gamekit::cards::kViolet,
                                              ElementId::from_static("ch_instructions"),
                                              [screen] { screen->open_card(Overlay::InstructionsCard); }}));
    buttons.push_back(gamekit::cards::button({gamekit::label_gk_settings(), gamekit::cards::kSlate,
                                              ElementId::from_static("ch_settings"),
                                              [screen] { screen->open_card(Overlay::SettingsCard); }}));
    std::vector<BoxedPiece> content;
    content.push_back(gamekit::decorate::label(text("ch_pick_deck"), {.kind = TextStyleKind::Body,
                                                                      .alignment = leaves::TextAlignment::Center,
                                                                      .colour = {1, 1, 1, 0.85},
                                                                      .wrap = true}));
    content.push_back(flow(8, 8, std::move(buttons)));
    content.push_back(Decorated(flow(12, 12, std::move(tiles))).expand(Axis::Width).boxed());
    BoxedPiece list = Decorated(column(16, CrossAlignment::Center, std::move(content)))
                          .padding(12, 16, 24, 16)
                          .expand(Axis::Width)
                          .boxed();
    std::vector<BoxedPiece> page;
    page.push_back(gamekit::chrome::title_bar(title()));
    page.push_back(Decorated(scrolled(std::move(list)))
                       .element_id(ElementId::from_static("ch_deck_list"))
                       .expand(Axis::Both)
                       .boxed());
    return Decorated(column(0, CrossAlignment::Center, std::move(page)))
        .background(kPageBackground)
        .element_id(ElementId::from_static("ch_decks"))
        .expand(Axis::Both)
        .boxed();
}

BoxedPiece play_page(const ScreenPtr& screen) {
    BoxedPiece top =
        gamekit::chrome::top_bar(title(), ElementId::from_static("ch_pause"), [screen] { screen->pause(); });
    std::vector<BoxedPiece> regions;
    regions.push_back(gamekit::decorate::shown_while(
        [screen] {
            return screen->phase.get() == static_cast<std::uint8_t>(Phase::Ready) &&
                   screen->overlay.get() == static_cast<std::uint8_t>(Overlay::None);
        },
        [screen] { return ready_buttons(screen); }));
    regions.push_back(gamekit::decorate::shown_while(
        [screen] {
            return screen->phase.get() == static_cast<std::uint8_t>(Phase::Playing) && !screen->tilt_active.get();
        },
        [screen] { return answer_buttons(screen); }));
    BoxedPiece bottom = Decorated(column(12, CrossAlignment::Center, std::move(regions)))
                            .padding(0, 24, 28, 24)
                            .expand(Axis::Width)
                            .boxed();
    return Decorated(gamekit::chrome::game_screen(std::move(top), nullptr, play_canvas(screen), std::move(bottom)))
        .background(kPageBackground)
        .expand(Axis::Both)
        .boxed();
}

BoxedPiece results_card(const ScreenPtr& screen) {
    std::string deck_title;
    std::string deck_id;
    std::uint32_t correct = 0;
    bool new_best = false;
    std::vector<Answer> answers;
    {
        auto reading = screen->play.borrow();
        if (reading->deck) {
            deck_title = reading->deck->title;
            deck_id = std::string(reading->deck->id);
        }
        if (reading->round) {
            correct = reading->round->correct();
            answers = reading->round->answers;
        }
        new_best = reading->new_best;
    }
    std::vector<BoxedPiece> rows;
    rows.push_back(plain_text(deck_title, {.kind = TextStyleKind::Heading, .colour = {1, 1, 1, 0.55}}));
    std::vector<BoxedPiece> score;
    score.push_back(
        gamekit::decorate::label(text("ch_correct"), {.kind = TextStyleKind::Detail, .colour = {1, 1, 1, 0.55}}));
    score.push_back(
        Decorated(plain_text(std::to_string(correct),
                             {.kind = TextStyleKind::Display, .weight = canvas::FontWeight::Black, .colour = kGold}))
            .element_id(ElementId::from_static("ch_score"))
            .boxed());
    rows.push_back(column(2, CrossAlignment::Center, std::move(score)));
    if (new_best) {
        rows.push_back(Decorated(gamekit::decorate::label(text("ch_new_best"),
                                                          {.kind = TextStyleKind::Subheading, .colour = kGold}))
                           .element_id(ElementId::from_static("ch_new_best"))
                           .boxed());
    }
    if (!answers.empty()) {
        std::vector<BoxedPiece> lines;
        for (const Answer& answer : answers) lines.push_back(answer_row(answer));
        rows.push_back(
            Decorated(
                scrolled(Decorated(column(8, CrossAlignment::Center, std::move(lines))).expand(Axis::Width).boxed()))
                .max_height(240)
                .max_width(300)
                .boxed());
    }
    rows.push_back(gamekit::chrome::card_button(text("ch_play_again"), kCorrectGreen,
                                                ElementId::from_static("ch_again"),
                                                [screen, deck_id] { screen->start_deck(deck_id); }));
    rows.push_back(gamekit::chrome::card_button(text("ch_decks"), kDecksBlue, ElementId::from_static("ch_to_decks"),
                                                [screen] { screen->back_to_decks(); }));
    BoxedPiece content = Decorated(column(14, CrossAlignment::Center, std::move(rows))).padding(24, 24, 24, 24).boxed();
    return Decorated(centred(std::move(content)))
        .background(kPageBackground)
        .element_id(ElementId::from_static("ch_results"))
        .expand(Axis::Both)
        .boxed();
}

}  // namespace charades
