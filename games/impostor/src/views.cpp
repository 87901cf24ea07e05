// The four round views, one per phase, and the buttons they and the cards share.

#include <string>
#include <utility>
#include <vector>

#include "gamekit/cards.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/multiplayer.hpp"
#include "gamekit/texts.hpp"
#include "impostor/draw.hpp"
#include "impostor/screen.hpp"
#include "impostor/texts.hpp"
#include "qel_core/layout/content.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/containers.hpp"
#include "qel_pieces/containers_scroll.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_reactive/signal.hpp"
#include "ids.hpp"

IMPOSTOR_ID("impostor_reveal");
IMPOSTOR_ID("impostor_next");
IMPOSTOR_ID("impostor_discussed");
GAMEKIT_KEYED_ELEMENT_ID("impostor", "impostor_vote");
IMPOSTOR_ID("impostor_confirm");
IMPOSTOR_ID("impostor_next_round");
IMPOSTOR_ID("impostor_quit");

namespace impostor {

namespace {

namespace canvas = qel_pieces::canvas;
namespace chrome = gamekit::chrome;
namespace leaves = qel_pieces::leaves;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using gamekit::decorate::LabelLook;
using qel_core::layout::CrossAlignment;
using qel_pieces::ElementId;
using qel_pieces::containers::Axis::Horizontal;
using qel_pieces::containers::Axis::Vertical;

constexpr Rgba kInk{0.098, 0.106, 0.110, 1};
constexpr Rgba kHeadingBlue{0.3, 0.55, 0.95, 1};

// A centred, wrapping label whose text is read again whenever the match changes.
BoxedPiece live_label(const StatePtr& state, std::function<std::string(const Game&)> read, Rgba colour,
                      std::optional<ElementId> id = std::nullopt) {
    BoxedPiece label = gamekit::decorate::text_label(qel_pieces::Text::dynamic([state, read = std::move(read)] {
                                                         state->revision.track();
                                                         return read(*state->match.borrow());
                                                     }),
                                                     LabelLook{.kind = qel_spec::TextStyleKind::Body,
                                                               .alignment = leaves::TextAlignment::Center,
                                                               .colour = colour,
                                                               .wrap = true});
    if (!id) return label;
    return Decorated(std::move(label)).element_id(std::move(*id)).boxed();
}

BoxedPiece fixed_label(LocalizedText text, Rgba colour) {
    return gamekit::decorate::label(std::move(text), LabelLook{.kind = qel_spec::TextStyleKind::Body,
                                                               .alignment = leaves::TextAlignment::Center,
                                                               .colour = colour,
                                                               .wrap = true});
}

BoxedPiece column(double spacing, std::vector<BoxedPiece> children) {
    return gamekit::decorate::stack(Vertical, spacing, CrossAlignment::Center, std::move(children));
}

// A column that scrolls once it is longer than its place.
BoxedPiece scrolling(BoxedPiece content) {
    BoxedPiece view = qel_pieces::make_piece([content = std::move(content)](const qel_core::NodeId& parent) mutable {
        qel_pieces::containers::ScrollOptions options;
        options.axis = Vertical;
        options.content = qel_pieces::ChildBuilder(std::move(content));
        return qel_pieces::containers::scroll(std::move(options), parent);
    });
    return Decorated(std::move(view)).expand(Axis::Both).boxed();
}

// Children laid over each other at the size of the first.
BoxedPiece overlay(std::vector<BoxedPiece> children) {
    return qel_pieces::make_piece([children = std::move(children)](const qel_core::NodeId& parent) mutable {
        qel_core::NodeId holder = qel_core::tree::mount_element_with_layout(
            parent, "qel.container", qel_core::AnyValue(qel_pieces::decorators::ContainerProps{}),
            std::make_shared<qel_core::layout::OverlayLayout>(true, qel_core::layout::Alignment::Center), {}, false);
        for (BoxedPiece& child : children) qel_pieces::build(std::move(child), holder);
        return holder;
    });
}

BoxedPiece reveal_card(const StatePtr& state) {
    canvas::Canvas piece;
    piece.draw = [state](canvas::Painter& painter, double width, double height) {
        state->revision.track();
        CardTexts texts{qel_localization_ui::resolve(text("impostor_hold")),
                        qel_localization_ui::resolve(text("impostor_role"))};
        bool hint = state->settings.borrow()->hint;
        auto match = state->match.borrow();
        draw_reveal_card(painter, width, height, *match, hint, texts);
    };
    piece.on_mount.emplace_back([state](qel_core::NodeId node) {
        qel_core::tree::enable_gesture(node, qel_core::gesture::GestureKind::Touches, false);
        qel_pieces::attach_handler(node, [state](const qel_core::NativeEvent& event) {
            if (event.kind != qel_core::EventKind::Touches) return;
            if (const auto* touches = event.as<qel_core::event::Touches>()) {
                qel_reactive::untrack([&] { on_card_touches(*state, touches->points); });
            }
        });
    });
    return Decorated(canvas::canvas_piece(std::move(piece)))
        .accessibility_label_hint(text("impostor_hold"), qel_pieces::Text::dynamic([state] {
                                      state->revision.track();
                                      return card_description(*state);
                                  }))
        .element_id(ElementId::from_static("impostor_reveal"))
        .expand(Axis::Both)
        .boxed();
}

BoxedPiece reveal_view(const StatePtr& state) {
    std::vector<BoxedPiece> parts;
    parts.push_back(Decorated(reveal_card(state)).padding(0, 16, 0, 16).expand(Axis::Both).boxed());
    parts.push_back(Decorated(live_label(
                                  state,
                                  [](const Game& game) {
                                      return qel_localization_ui::resolve(
                                          text("impostor_word_for", "player", player_name(game, game.turn)));
                                  },
                                  kInk))
                        .padding(20, 20, 20, 20)
                        .boxed());
    parts.push_back(Decorated(live_label(
                                  state,
                                  [](const Game& game) {
                                      if (game.turn + 1 < game.count) {
                                          return qel_localization_ui::resolve(
                                              text("impostor_pass", "player", player_name(game, game.turn + 1)));
                                      }
                                      return qel_localization_ui::resolve(text("impostor_discuss"));
                                  },
                                  kInk))
                        .padding(16, 16, 16, 16)
                        .boxed());
    parts.push_back(Decorated(card_button(
                                  qel_pieces::text_from_localized(gamekit::label_gk_done()), kInk,
                                  ElementId::from_static("impostor_next"), [state] { pass_device(*state); },
                                  [state] {
                                      state->revision.track();
                                      auto match = state->match.borrow();
                                      return match->seen && !match->holding;
                                  }))
                        .padding(20, 20, 20, 20)
                        .boxed());
    return Decorated(column(8, std::move(parts))).expand(Axis::Both).boxed();
}

BoxedPiece discussion_view(const StatePtr& state) {
    std::vector<BoxedPiece> parts;
    parts.push_back(chrome::heading(text("impostor_discuss"), kHeadingBlue));
    // The paragraph takes the whole width: otherwise the column keeps the width of its text and sits
    // at the leading edge of a window wider than that, not in its middle.
    parts.push_back(
        Decorated(fixed_label(text("impostor_clues"), kWhite)).padding(22, 22, 22, 22).expand(Axis::Width).boxed());
    parts.push_back(card_button(qel_pieces::text_from_localized(gamekit::label_gk_done()), kInk,
                                ElementId::from_static("impostor_discussed"), [state] { finish_discussion(*state); }));
    return Decorated(column(12, std::move(parts))).padding(20, 20, 20, 20).expand(Axis::Both).boxed();
}

BoxedPiece vote_card(const StatePtr& state, std::uint64_t player) {
    BoxedPiece name = Decorated(live_label(
                                    state, [player](const Game& game) { return player_name(game, player); }, kInk))
                          .padding(24, 24, 24, 24)
                          .expand(Axis::Width)
                          .background(player_colour(player))
                          .rounded_corners(18)
                          .boxed();
    BoxedPiece ring =
        Decorated(gamekit::decorate::canvas_of([state, player](canvas::Painter& painter, double w, double h) {
            draw_vote_ring(painter, w, h, state->selected.get(), player);
        }))
            .expand(Axis::Both)
            .boxed();
    std::vector<BoxedPiece> layers;
    layers.push_back(std::move(name));
    layers.push_back(std::move(ring));
    // The tap belongs to the whole card, ring included, so a click anywhere on it picks the player;
    // assistive technology announces the card as the button it acts as, named as it reads: by the
    // player's name (the numbered name in the player's language until the players give their own).
    return Decorated(overlay(std::move(layers)))
        .tap_action(
            gamekit::hook_of([state, player] { qel_reactive::untrack([&] { select_player(*state, player); }); }))
        .accessibility_role(qel_spec::AccessibleRole::Button)
        .accessibility_label(qel_pieces::Text::dynamic([state, player] {
            state->revision.track();
            return player_name(*state->match.borrow(), player);
        }))
        .element_id(ElementId("impostor_vote:" + std::to_string(player)))
        .expand(Axis::Width)
        .boxed();
}

BoxedPiece voting_view(const StatePtr& state) {
    std::vector<BoxedPiece> parts;
    parts.push_back(chrome::heading(text("impostor_vote"), kHeadingBlue));
    parts.push_back(fixed_label(text("impostor_choose"), kWhite));
    std::uint64_t count = state->match.borrow()->count;
    for (std::uint64_t i = 0; i < count; ++i) parts.push_back(vote_card(state, i));
    parts.push_back(card_button(
        qel_pieces::Text::dynamic([state] {
            std::optional<std::uint64_t> chosen = state->selected.get();
            state->revision.track();
            auto match = state->match.borrow();
            if (!chosen || *chosen >= match->count) return qel_localization_ui::resolve(text("impostor_vote"));
            return qel_localization_ui::resolve(text("impostor_confirm", "player", player_name(*match, *chosen)));
        }),
        gamekit::cards::kGreen, ElementId::from_static("impostor_confirm"),
        [state] {
            std::optional<std::uint64_t> chosen = state->selected.get_untracked();
            if (!chosen) return;
            cast_vote(*state, *chosen);
            play(*state, kSuccessSound);
        },
        [state] { return state->selected.get().has_value(); }));
    return scrolling(Decorated(column(14, std::move(parts))).padding(16, 16, 16, 16).boxed());
}

std::string joined_impostors(const Game& game) {
    std::string names;
    for (std::uint64_t i : game.impostors) {
        if (i >= game.count) continue;
        if (!names.empty()) names += ", ";
        names += player_name(game, i);
    }
    return names;
}

BoxedPiece result_row(const StatePtr& state, std::uint64_t player, bool winner) {
    Rgba colour = player_colour(player);
    std::vector<BoxedPiece> parts;
    parts.push_back(live_label(
        state, [player](const Game& game) { return player_name(game, player); }, colour));
    if (winner) {
        parts.push_back(gamekit::decorate::label(gamekit::label_party_winner_badge(),
                                                 LabelLook{.kind = qel_spec::TextStyleKind::Label,
                                                           .weight = canvas::FontWeight::Bold,
                                                           .colour = gamekit::cards::kGold}));
    }
    parts.push_back(live_label(
        state,
        [player](const Game& game) {
            return qel_localization_ui::resolve(qel_localization_ui::localized(gamekit::catalog(), "party_count")
                                                    .arg("n", static_cast<std::int64_t>(game.scores[player])));
        },
        colour));
    return Decorated(gamekit::decorate::stack(Horizontal, 6, CrossAlignment::Center, std::move(parts)))
        .padding(4, 4, 4, 4)
        .boxed();
}

BoxedPiece result_view(const StatePtr& state) {
    Game game = *state->match.borrow();
    std::vector<BoxedPiece> parts;
    parts.push_back(gamekit::multiplayer::status_pill(
        text(game.caught ? "impostor_caught" : "impostor_escaped"),
        game.caught ? gamekit::Rgba{0.3, 0.7, 0.4, 1} : gamekit::Rgba{0.85, 0.3, 0.3, 1}));
    parts.push_back(Decorated(gamekit::decorate::canvas_of(draw_result_emblem))
                        .expand(Axis::Width)
                        .frame(std::nullopt, 72)
                        .boxed());
    parts.push_back(fixed_label(text("impostor_roles"), kWhite));
    parts.push_back(live_label(state, joined_impostors, gamekit::cards::kRed));
    parts.push_back(fixed_label(text("impostor_secret"), kWhite));
    parts.push_back(live_label(
        state, [](const Game& g) { return g.word; }, kWhite));
    std::vector<std::uint64_t> winners = game.winners();
    for (std::uint64_t i = 0; i < game.count; ++i) {
        bool winner = std::find(winners.begin(), winners.end(), i) != winners.end();
        parts.push_back(result_row(state, i, winner));
    }
    parts.push_back(card_button(qel_pieces::text_from_localized(text("impostor_next")), kHeadingBlue,
                                ElementId::from_static("impostor_next_round"), [state] { next_round(*state); }));
    parts.push_back(chrome::close_game_button(gamekit::cards::kRed, ElementId::from_static("impostor_quit")));
    return scrolling(Decorated(column(12, std::move(parts))).padding(18, 18, 18, 18).boxed());
}

}  // namespace

BoxedPiece card_button(qel_pieces::Text title, gamekit::Rgba fill, ElementId id, std::function<void()> action,
                       std::function<bool()> enabled) {
    leaves::Button button(std::move(title));
    button.style = leaves::ButtonStyle{leaves::ButtonStyle::Kind::Suggested, {}};
    button.tint = qel_pieces::Source<canvas::Color>(canvas::Color::literal(fill));
    button.action = gamekit::hook_of([action = std::move(action)] { qel_reactive::untrack(action); });
    if (enabled) button.enabled = qel_pieces::Source<bool>::from_fn(std::move(enabled));
    BoxedPiece piece = qel_pieces::make_piece([button = std::move(button)](const qel_core::NodeId& parent) mutable {
        return leaves::mount_button(std::move(button), parent);
    });
    return Decorated(std::move(piece)).frame(180, std::nullopt).element_id(std::move(id)).boxed();
}

BoxedPiece round_view(const StatePtr& state, Phase phase) {
    switch (phase) {
        case Phase::Reveal:
            return reveal_view(state);
        case Phase::Discussion:
            return discussion_view(state);
        case Phase::Voting:
            return voting_view(state);
        case Phase::Result:
            break;
    }
    return result_view(state);
}

}  // namespace impostor
