// The five cards over the board: pause, level map, help, settings and the level end, and what
// their buttons do.

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gamekit/animation.hpp"
#include "gamekit/cards.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/frame_step.hpp"
#include "gamekit/screen_hooks.hpp"
#include "gamekit/sound.hpp"
#include "gamekit/texts.hpp"
#include "matchthree/points.hpp"
#include "matchthree/screen.hpp"
#include "matchthree/texts.hpp"
#include "qel_core/layout/content.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_pieces/picker.hpp"
#include "qel_pieces/sources.hpp"
#include "qel_reactive/reactive.hpp"
#include "paint.hpp"
#include "element_ids.hpp"

MT_ID("mt_pause_card");
MT_ID("mt_resume");
MT_ID("mt_levels");
MT_ID("mt_restart");
MT_ID("mt_settings");
MT_ID("mt_instructions");
MT_ID("mt_close");
MT_ID("mt_levels_card");
GAMEKIT_KEYED_ELEMENT_ID("matchthree", "mt_stage");
MT_ID("mt_map_done");
GAMEKIT_DECLARE_HELP_IDS(MT_ID, "mt");
MT_ID("mt_settings_card");
MT_ID("mt_sounds");
MT_ID("mt_vibrations");
MT_ID("mt_reduced");
MT_ID("mt_theme");
MT_ID("mt_settings_done");
MT_ID("mt_result");
MT_ID("mt_stars");
MT_ID("mt_final_score");
GAMEKIT_KEYED_ELEMENT_ID("matchthree", "mt_result_goal_row");
MT_ID("mt_next");
MT_ID("mt_play_again");
MT_ID("mt_result_map");

namespace matchthree {

namespace cards = gamekit::cards;
namespace chrome = gamekit::chrome;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using gamekit::decorate::LabelLook;
using Paragraph = chrome::Paragraph;
using qel_pieces::ElementId;

namespace {

constexpr Rgba kCardTitleBlue{158.0 / 255, 191.0 / 255, 233.0 / 255, 1};
constexpr Rgba kCardDim{1, 1, 1, 0.55};
constexpr Rgba kCardGold{1.0, 0.84, 0.25, 1.0};
constexpr Rgba kCardScoreGreen{135.0 / 255, 244.0 / 255, 209.0 / 255, 1};
constexpr Rgba kGo{0.3, 0.7, 0.4, 0.3};
constexpr Rgba kOther{0.4, 0.4, 0.7, 0.3};
constexpr Rgba kRestart{0.7, 0.4, 0.1, 0.3};
constexpr Rgba kLeave{0.85, 0.3, 0.3, 0.3};
constexpr std::uint32_t kLevelTints[6] = {0xEB7889, 0x60B9D7, 0xE5BE69, 0xA594D6, 0x74BD98, 0xD89571};
constexpr const char* kNoStars = "\u25C7  \u25C7  \u25C7";

Rgba tint(std::size_t level, double alpha) {
    std::uint32_t rgb = kLevelTints[level % 6];
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
}

std::string stars_text(std::uint8_t stars) {
    std::string out;
    for (std::uint8_t i = 0; i < stars; ++i) out += "\u2605";
    return out;
}

std::string number_with_name(std::size_t level) {
    std::string digits = std::to_string(level + 1);
    if (digits.size() < 2) digits = "0" + digits;
    return digits + "  " + qel_localization_ui::resolve(level_name(level));
}

std::function<void()> open(const ScreenPtr& screen, Card card) {
    return [screen, card] {
        qel_reactive::untrack([&] {
            screen->return_card = screen->overlay.get_untracked();
            set_overlay(*screen, card);
        });
    };
}

std::function<void()> back(const ScreenPtr& screen) {
    return [screen] { qel_reactive::untrack([&] { set_overlay(*screen, screen->return_card); }); };
}

std::function<void()> start(const ScreenPtr& screen, std::size_t level) {
    return [screen, level] { qel_reactive::untrack([&] { start_level(*screen, level); }); };
}

// A card's button: its caption in white, padded by 12, as wide as the card allows up to 260, on a
// rounded plate of the style's colour; activated by a tap (or Enter and Space with the focus).
BoxedPiece button(LocalizedText title, Rgba fill, ElementId id, std::function<void()> action) {
    return Decorated(gamekit::decorate::label(title, LabelLook{.kind = qel_spec::TextStyleKind::Emphasis,
                                                               .weight = qel_pieces::canvas::FontWeight::Bold,
                                                               .alignment = qel_pieces::leaves::TextAlignment::Center,
                                                               .colour = Rgba{1, 1, 1, 1}}))
        .padding(12, 12, 12, 12)
        .expand(Axis::Width)
        .max_width(260)
        .background(fill)
        .rounded_corners(14)
        .tap_action(gamekit::hook_of(std::move(action)))
        .accessibility_label(title)
        .accessibility_role(qel_spec::AccessibleRole::Button)
        .element_id(std::move(id))
        .boxed();
}

BoxedPiece label(std::string value, qel_spec::TextStyleKind kind, Rgba colour,
                 qel_pieces::canvas::FontWeight weight = qel_pieces::canvas::FontWeight::Unset) {
    return gamekit::decorate::text_label(qel_pieces::Text(std::move(value)),
                                         LabelLook{.kind = kind, .weight = weight, .colour = colour, .wrap = true});
}

BoxedPiece framed(std::vector<BoxedPiece> rows, ElementId id) {
    return chrome::card(std::move(rows), 12, std::move(id));
}

BoxedPiece pause_card(const ScreenPtr& screen) {
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(text("nav_matchthree"), kCardTitleBlue));
    rows.push_back(button(gamekit::label_gk_resume(), kGo, ElementId::from_static("mt_resume"), [screen] {
        qel_reactive::untrack([&] {
            screen->overlay.set(Card::None);
            screen->board_active.set(true);
            gamekit::play_sound(screen->sounds.get_untracked(), screen->vibrations.get_untracked(),
                                gamekit::SOUND_SELECT);
        });
    }));
    rows.push_back(
        button(text("mt_levels"), kOther, ElementId::from_static("mt_levels"), open(screen, Card::LevelMap)));
    rows.push_back(button(text("mt_retry"), kRestart, ElementId::from_static("mt_restart"), [screen] {
        qel_reactive::untrack([&] { start_level(*screen, screen->save.borrow()->game.level); });
    }));
    rows.push_back(button(gamekit::label_gk_settings(), kOther, ElementId::from_static("mt_settings"),
                          open(screen, Card::Settings)));
    rows.push_back(button(gamekit::label_gk_instructions(), kOther, ElementId::from_static("mt_instructions"),
                          open(screen, Card::Help)));
    rows.push_back(
        button(gamekit::label_gk_close(), kLeave, ElementId::from_static("mt_close"), [] { gamekit::close_game(); }));
    return framed(std::move(rows), ElementId::from_static("mt_pause_card"));
}

BoxedPiece level_map(const ScreenPtr& screen) {
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(text("mt_levels"), kCardTitleBlue));
    rows.push_back(gamekit::decorate::label(
        text("mt_map_intro"), LabelLook{.kind = qel_spec::TextStyleKind::Label, .colour = kCardDim, .wrap = true}));
    Stars stars = screen->save.borrow()->stars;
    for (std::size_t i = 0; i < kLevelCount; ++i) {
        bool unlocked = i == 0 || stars[i - 1] != 0;
        std::string star_line = !unlocked      ? qel_localization_ui::resolve(text("mt_locked"))
                                : stars[i] > 0 ? stars_text(stars[i])
                                               : kNoStars;
        std::vector<BoxedPiece> parts;
        parts.push_back(Decorated(label(number_with_name(i), qel_spec::TextStyleKind::Body,
                                        unlocked ? Rgba{1, 1, 1, 1} : kCardDim, qel_pieces::canvas::FontWeight::Bold))
                            .expand(Axis::Width)
                            .boxed());
        parts.push_back(label(star_line, qel_spec::TextStyleKind::Label, unlocked ? kCardGold : kCardDim));
        BoxedPiece row = gamekit::decorate::stack(qel_pieces::containers::Axis::Horizontal, 8,
                                                  qel_core::layout::CrossAlignment::Center, std::move(parts));
        rows.push_back(Decorated(std::move(row))
                           .padding(10, 10, 10, 10)
                           .background(tint(i, unlocked ? 0.18 : 0.06))
                           .rounded_corners(12)
                           .tap_action(gamekit::hook_of(start(screen, i)))
                           .accessibility_label(level_name(i))
                           .element_id(ElementId("mt_stage:" + std::to_string(i + 1)))
                           .expand(Axis::Width)
                           .max_width(260)
                           .boxed());
    }
    rows.push_back(button(gamekit::label_gk_done(), kGo, ElementId::from_static("mt_map_done"), back(screen)));
    return framed(std::move(rows), ElementId::from_static("mt_levels_card"));
}

BoxedPiece help_card(const ScreenPtr& screen) {
    using Kind = Paragraph::Kind;
    return cards::instructions_card({
        .id = ElementId::from_static("mt_help"),
        .title = text("nav_matchthree"),
        .paragraphs = {{Kind::Body, text("mt_help_swap")},
                       {Kind::Heading, text("mt_help_special_title")},
                       {Kind::Body, text("mt_help_special")},
                       {Kind::Body, text("mt_help_combo")},
                       {Kind::Heading, text("mt_levels")},
                       {Kind::Body, text("mt_help_goals")},
                       {Kind::Body, text("mt_help_keys")}},
        .done_id = ElementId::from_static("mt_help_done"),
        .done = back(screen),
    });
}

BoxedPiece settings_card(const ScreenPtr& screen) {
    std::vector<BoxedPiece> rows;
    rows.push_back(cards::switch_row(text("mt_reduced"), screen->reduced, ElementId::from_static("mt_reduced")));
    // The theme: a picker of the two, first jewels, then stones.
    qel_reactive::Signal<std::optional<std::uint64_t>> chosen(
        std::optional<std::uint64_t>(static_cast<std::uint64_t>(screen->theme.get_untracked())));
    // Every choice is written, the current one too (it stores the settings and empties the bursts);
    // the run at creation only subscribes.
    qel_reactive::Effect follow([screen, chosen, first = std::make_shared<bool>(true)] {
        std::optional<std::uint64_t> value = chosen.get();
        if (std::exchange(*first, false)) return;
        qel_reactive::untrack([&] {
            if (!value || *value > 1) return;
            screen->theme.set(static_cast<Theme>(*value));
        });
    });
    qel_pieces::inputs::Picker picker{
        "", qel_pieces::Source<qel_pieces::inputs::PickerOptions>::from_fn([] {
            return qel_pieces::inputs::PickerOptions{
                {0, qel_pieces::Text::dynamic([] { return qel_localization_ui::resolve(text("mt_theme_jewels")); })},
                {1, qel_pieces::Text::dynamic([] { return qel_localization_ui::resolve(text("mt_theme_stones")); })}};
        }),
        chosen, true, qel_pieces::inputs::PickerStyle::Linked};
    BoxedPiece control = qel_pieces::make_piece([picker = std::move(picker)](const qel_core::NodeId& parent) mutable {
        return qel_pieces::inputs::mount_picker(std::move(picker), parent);
    });
    rows.push_back(chrome::setting_row(
        text("mt_theme"), Decorated(std::move(control)).element_id(ElementId::from_static("mt_theme")).boxed()));
    std::vector<BoxedPiece> card;
    card.push_back(chrome::heading(gamekit::label_gk_settings(), Rgba{1, 1, 1, 1}));
    card.push_back(cards::switch_row(gamekit::label_gk_sounds(), screen->sounds, ElementId::from_static("mt_sounds")));
    card.push_back(
        cards::switch_row(gamekit::label_gk_vibrations(), screen->vibrations, ElementId::from_static("mt_vibrations")));
    for (BoxedPiece& row : rows) card.push_back(std::move(row));
    card.push_back(button(gamekit::label_gk_done(), kGo, ElementId::from_static("mt_settings_done"), back(screen)));
    return framed(std::move(card), ElementId::from_static("mt_settings_card"));
}

// The medal of a won level: a glowing gold star under falling confetti in the levels' tints; the
// confetti stands still under Reduce motion.
BoxedPiece medal(bool still) {
    qel_reactive::Signal<double> clock(0.0);
    BoxedPiece drawn = gamekit::decorate::canvas_of([clock](qel_pieces::canvas::Painter& painter, double w, double h) {
        double t = clock.get();
        double cx = w / 2;
        double cy = h / 2;
        paint::fill(painter, qel_pieces::canvas::Shape::ellipse(cx - 54, cy - 54, 108, 108),
                    paint::radial(0.5, 0.5, 0.5,
                                  {paint::stop(0, Rgba{1.0, 0.84, 0.25, 0.4}),
                                   paint::stop(1, Rgba{24.0 / 255, 19.0 / 255, 46.0 / 255, 0.0})}));
        if (w > 0 && h > 0) {
            for (int k = 0; k < 30; ++k) {
                double v = 15 + 8 * (k % 5);
                double x = std::fmod(61.7 * k, w);
                double y = std::fmod(37.3 * k + v * t, h);
                paint::fill(painter, paint::polygon(star_points(x, y, (k % 3) + 2.5, 4, 0, 8)),
                            tint(static_cast<std::size_t>(k % 6), 0.65));
            }
        }
        paint::fill(painter, paint::polygon(star_points(cx, cy + 3, 43, 5, 0, 10)),
                    Rgba{189.0 / 255, 101.0 / 255, 30.0 / 255, 1.0});
        paint::fill(
            painter, paint::polygon(star_points(cx, cy, 43, 5, 0, 10)),
            paint::linear(0.5, 0, 0.5, 1,
                          {paint::stop(0, Rgba{1.0, 244.0 / 255, 184.0 / 255, 1.0}), paint::stop(1, kCardGold)}));
        paint::fill(painter, paint::polygon(star_points(cx - 9, cy - 12, 8, 4, 0, 8)), Rgba{1, 1, 1, 0.8});
    });
    std::vector<BoxedPiece> parts;
    parts.push_back(Decorated(std::move(drawn)).expand(Axis::Width).max_width(270).frame(std::nullopt, 108).boxed());
    // The clock's frames come from an empty label laid over the medal, only while motion is allowed.
    if (!still) {
        parts.push_back(gamekit::animation::animator([] { return true; },
                                                     [clock](const qel_core::frame::FrameTick& frame) {
                                                         clock.set(clock.get_untracked() +
                                                                   gamekit::frame_step(frame.delta.as_seconds()));
                                                         return false;
                                                     }));
    }
    return qel_pieces::make_piece([parts = std::move(parts)](const qel_core::NodeId& parent) mutable {
        qel_core::NodeId overlay = qel_core::tree::mount_element_with_layout(
            parent, "qel.container", qel_core::AnyValue(qel_pieces::decorators::ContainerProps{}),
            std::make_shared<qel_core::layout::OverlayLayout>(false, qel_core::layout::Alignment::Center), {}, false);
        for (BoxedPiece& part : parts) qel_pieces::build(std::move(part), overlay);
        return overlay;
    });
}

BoxedPiece result_card(const ScreenPtr& screen) {
    Game game = screen->save.borrow()->game;
    std::vector<GoalProgress> goals = game.goal_progress();
    bool won = std::all_of(goals.begin(), goals.end(), [](const GoalProgress& g) { return g.met(); });
    std::size_t level = std::min<std::size_t>(game.level, kLevelCount - 1);
    std::uint8_t stars = !won ? 0 : game.moves >= 10 ? 3 : game.moves >= 5 ? 2 : 1;
    std::vector<BoxedPiece> rows;
    if (won) {
        rows.push_back(chrome::heading(text(level == kLevelCount - 1 ? "mt_complete" : "mt_win"), kCardTitleBlue));
        rows.push_back(medal(screen->reduced.get_untracked()));
    } else {
        rows.push_back(chrome::heading(text("mt_out"), Rgba{1, 1, 1, 1}));
    }
    rows.push_back(Decorated(label(won ? stars_text(stars) : kNoStars, qel_spec::TextStyleKind::Display, kCardGold))
                       .element_id(ElementId::from_static("mt_stars"))
                       .boxed());
    rows.push_back(chrome::result_value(gamekit::label_gk_score(), std::to_string(game.score), kCardScoreGreen,
                                        ElementId::from_static("mt_final_score")));
    const char* detail = !won ? "mt_retry_detail" : level == kLevelCount - 1 ? "mt_complete_detail" : "mt_win_detail";
    rows.push_back(gamekit::decorate::label(
        text(detail), LabelLook{.kind = qel_spec::TextStyleKind::Body, .colour = kCardDim, .wrap = true}));
    if (!won) rows.push_back(goal_list(screen, "mt_result_goal_row"));
    if (won && level + 1 < kLevelCount)
        rows.push_back(button(text("mt_next"), kGo, ElementId::from_static("mt_next"), start(screen, level + 1)));
    rows.push_back(button(text("mt_retry"), kOther, ElementId::from_static("mt_play_again"), start(screen, level)));
    rows.push_back(
        button(text("mt_levels"), kOther, ElementId::from_static("mt_result_map"), open(screen, Card::LevelMap)));
    return framed(std::move(rows), ElementId::from_static("mt_result"));
}

}  // namespace

std::optional<BoxedPiece> card_for(const ScreenPtr& screen, Card card) {
    switch (card) {
        case Card::Pause:
            return pause_card(screen);
        case Card::LevelMap:
            return level_map(screen);
        case Card::Help:
            return help_card(screen);
        case Card::Settings:
            return settings_card(screen);
        case Card::Result:
            return result_card(screen);
        case Card::None:
            break;
    }
    return std::nullopt;
}

}  // namespace matchthree
