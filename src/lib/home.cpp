// The home screen: a scrolling page with the header and the wrapping grid of game tiles. Tiles the
// visibility rule hides fade out over 0.2 s and are unmounted once transparent; tiles it shows are
// mounted at once and fade in.

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <cmath>
#include <utility>
#include <vector>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "gamekit/animation.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/texts.hpp"
#include "qel_core/environment/ambient.hpp"
#include "qel_core/layout/text_measure.hpp"
#include "qel_core/tree/element_id.hpp"
#include "qel_core/layout/decorators.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/container_props.hpp"
#include "qel_pieces/containers.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_pieces/modifiers.hpp"
#include "qel_pieces/structure.hpp"
#include "qel_piece_settings/state.hpp"
#include "qel_reactive/poster.hpp"
#include "qel_reactive/signal.hpp"
#include "quindle/app.hpp"

QEL_DECLARE_ELEMENT_ID("quindle", "3.0.3", "home", false);
QEL_DECLARE_ELEMENT_ID("quindle", "3.0.3", "home_settings", false);
QEL_DECLARE_ELEMENT_ID("quindle", "3.0.3", "home_player_filter", false);
QEL_DECLARE_ELEMENT_ID("quindle", "3.0.3", "home_players_1", false);
QEL_DECLARE_ELEMENT_ID("quindle", "3.0.3", "home_players_2", false);
QEL_DECLARE_ELEMENT_ID("quindle", "3.0.3", "home_players_3", false);
QEL_DECLARE_ELEMENT_ID("quindle", "3.0.3", "home_players_4", false);

namespace quindle {

namespace {

// One tile per game of the route table, built or a stand-in: "tile_" and the game's id, declared by
// the app. Made from the table at start, so a game leaves its id in one place and a build without a
// game's package still declares its stand-in's tile.
struct TileIdDeclarations {
    TileIdDeclarations() {
        // Never destroyed: the declarations are read until the program exits.
        static auto* const texts = new std::array<std::string, kGameCount>();
        std::array<std::string, kGameCount>& ids = *texts;
        for (std::size_t i = 0; i < kGameCount; ++i) {
            ids[i] = "tile_" + id(static_cast<GameKind>(i));
            qel_core::LinkTable<qel_core::element_id::DECLARATIONS>::add(
                "quindle", __FILE__, __LINE__,
                qel_core::element_id::ElementIdDeclaration{ids[i], "quindle", "3.0.3", "", 0, false});
        }
    }
};
const TileIdDeclarations kTileIdDeclarations;

namespace layout = qel_core::layout;
namespace structure = qel_pieces::structure;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using qel_core::NodeId;
using qel_core::Rgba;

constexpr Rgba kPageBackground{16 / 255.0, 16 / 255.0, 36 / 255.0, 1};
constexpr Rgba kTileBackground{1, 1, 1, 0.08};
constexpr Rgba kFilterBarBackground{36 / 255.0, 36 / 255.0, 54 / 255.0, 1};
constexpr Rgba kChipBackground{36 / 255.0, 36 / 255.0, 54 / 255.0, 1};
constexpr Rgba kChipSelectedBackground{70 / 255.0, 70 / 255.0, 95 / 255.0, 1};
constexpr Rgba kWhite{1, 1, 1, 1};
// The filter bar's texts: the label and the chips' numbers.
constexpr double kFilterTextSize = 16;
constexpr qel_draw::canvas::FontWeight kFilterTextWeight = qel_draw::canvas::FontWeight::Bold;
// The smallest and largest player counts the chips offer.
constexpr std::size_t kFewestPlayers = 1;
constexpr std::size_t kMostPlayers = 4;
// A tile's scale while hidden; a shown tile stands at full size.
constexpr double kHiddenTileScale = 0.94;
constexpr Rgba kSettingsIconInk{1, 1, 1, 0.8};
// Hidden to shown (or back) in 0.2 s.
constexpr double kFadeSeconds = 0.2;
// The tile content's width when the grid offers none.
constexpr double kTileContentWidth = 104;

// Takes the offered width (or the tile's own), measures the column at it and places it there.
class TileContentLayout final : public layout::Layout {
public:
    layout::Size measure(layout::LayoutHost& host, const std::vector<NodeId>& children,
                         layout::SizeProposal proposal) override {
        const double width = proposal.width.value_or(kTileContentWidth);
        if (children.empty()) return {width, 0};
        layout::Size column = host.measure_child(children.front(), layout::SizeProposal{width, proposal.height});
        return {width, column.height};
    }
    void place(layout::LayoutHost& host, const std::vector<NodeId>& children, layout::Rect bounds) override {
        if (!children.empty()) host.place_child(children.front(), bounds);
    }
};

// The smallest a caption is drawn to keep its longest word whole on its tile.
constexpr double kSmallestCaptionScale = 0.6;
// Room left beside the longest word, for the rounding between the measurement and the drawing.
constexpr double kCaptionSlack = 2;
constexpr double kCaptionTextSize = 17;
// How much smaller a caption steps when the size worked out for it still leaves its longest word
// too wide.
constexpr double kCaptionScaleStep = 0.02;

// Of the caption's width, the share its widest unbroken run takes (1 for a single word).
double widest_run_share(const std::string& text) {
    qel_core::TextStyle style;
    style.weight = qel_draw::canvas::FontWeight::Bold;
    const double whole = qel_core::measure_text(text, style, kCaptionTextSize).width;
    if (!(whole > 0)) return 1;
    double widest = 0;
    for (const std::string& run : caption_unbroken_runs(text, qel_localization::locale_signal().get_untracked()))
        widest = std::fmax(widest, qel_core::measure_text(run, style, kCaptionTextSize).width);
    return std::clamp(widest / whole, 0.0, 1.0);
}

// Gives a tile's caption the room of two lines whatever its length, so a title that wraps ("Dots
// and Boxes" on a narrow tile) leaves every tile of a row the same height. The caption sits centred
// in that room. Lines break between words only: when the caption's longest word is wider than the
// tile, the caption is drawn smaller until it fits ("Käsekästchen" on a narrow tile), rather than
// broken inside the word. The smaller size is set after the layout pass, which lays the caption out
// again at it.
class CaptionLayout final : public layout::Layout {
public:
    CaptionLayout(LocalizedText title, qel_reactive::Signal<double> scale) : title_(std::move(title)), scale_(scale) {}

    layout::Size measure(layout::LayoutHost& host, const std::vector<NodeId>& children,
                         layout::SizeProposal proposal) override {
        if (children.empty()) return {};
        layout::Size line = host.measure_child(children.front(), layout::SizeProposal{std::nullopt, std::nullopt});
        layout::Size fitted = host.measure_child(children.front(), layout::SizeProposal{proposal.width, std::nullopt});
        // The room of two lines at the full size, whatever size the caption is drawn at.
        const double full_line = line.height / scale_.get_untracked();
        return {proposal.width.value_or(fitted.width), std::fmax(fitted.height, 2 * full_line)};
    }
    void place(layout::LayoutHost& host, const std::vector<NodeId>& children, layout::Rect bounds) override {
        if (children.empty()) return;
        layout::Size line = host.measure_child(children.front(), layout::SizeProposal{std::nullopt, std::nullopt});
        layout::Size fitted = host.measure_child(children.front(), layout::SizeProposal{bounds.width, std::nullopt});
        double height = std::fmin(fitted.height, bounds.height);
        host.place_child(children.front(), {0, (bounds.height - height) / 2, bounds.width, height});
        follow_width(line.width, bounds.width);
    }

private:
    // The size at which the widest run fits the width, posted when it differs from the one in force.
    // It is worked out from the caption's width at the full size, never from its width at the size
    // in force: text does not scale in proportion (glyphs snap to whole pixels), so a size derived
    // from the last one could swing between two values and lay the grid out for ever. Only a
    // caption that still does not fit at the size chosen steps down from there, to the smallest
    // size at most, where a word still too wide wraps between letters.
    void follow_width(double natural_width, double width) {
        const double now = scale_.get_untracked();
        if (!(width > 0)) return;
        // A caption whole on one line at the full size has every run fitting too: it is drawn at
        // the full size without breaking it into runs, which would load the line-break rules.
        if (now == 1.0 && natural_width <= width - kCaptionSlack) {
            fitted_width_ = 0;
            return;
        }
        const std::string text = qel_reactive::untrack([&] { return qel_localization_ui::resolve(title_); });
        if (now == 1.0) {
            text_ = text;
            share_ = widest_run_share(text);
            widest_at_full_ = natural_width * share_;
            fitted_width_ = 0;
        } else if (text != text_ || !(widest_at_full_ > 0)) {
            // Another language: measured again at the full size first.
            post(1.0);
            return;
        }
        if (!(widest_at_full_ > 0)) return;
        double wanted = std::clamp((width - kCaptionSlack) / widest_at_full_, kSmallestCaptionScale, 1.0);
        if (width == fitted_width_) {
            // Chosen for this width already: stays, unless the widest run is still too wide.
            if (natural_width * share_ <= width - kCaptionSlack || now <= kSmallestCaptionScale) return;
            wanted = std::fmax(kSmallestCaptionScale, now - kCaptionScaleStep);
        }
        fitted_width_ = width;
        if (wanted != now) post(wanted);
    }

    void post(double wanted) {
        qel_reactive::post_main([scale = scale_, wanted] { scale.set(wanted); });
    }

    LocalizedText title_;
    qel_reactive::Signal<double> scale_;
    // What the size was worked out from: the caption's text, the share of it its widest run takes,
    // and that run's width at the full size; and the width the size in force was chosen for.
    std::string text_;
    double share_ = 1;
    double widest_at_full_ = 0;
    double fitted_width_ = 0;
};

BoxedPiece in_layout(BoxedPiece content, layout::LayoutHandle handle) {
    return qel_pieces::make_piece([content = std::move(content), handle](const NodeId& parent) mutable {
        NodeId node = qel_core::tree::mount_layout_node(parent, handle, {}, false, {});
        qel_pieces::build(std::move(content), node);
        return node;
    });
}

std::size_t players_for(const AppState& state) { return state.filter.get() ? state.count.get() : 1; }

// The tile leaves the keyboard's walk while a game covers the home screen, so Tab stays in the game.
BoxedPiece focusable_at_home(BoxedPiece tile, qel_reactive::Signal<std::uint8_t> route) {
    return qel_pieces::make_piece([tile = std::move(tile), route](const NodeId& parent) mutable {
        NodeId node = qel_pieces::build(std::move(tile), parent);
        qel_reactive::Effect([node, route] { qel_core::tree::set_focusable(node, route.get() == kHomeRoute); });
        return node;
    });
}

BoxedPiece game_tile(qel_reactive::Signal<std::uint8_t> route, GameKind kind, LocalizedText title, BoxedPiece artwork) {
    BoxedPiece art = in_layout(Decorated(std::move(artwork)).rounded_corners(16).boxed(),
                               std::make_shared<layout::AspectLayout>(1.0));
    // The caption's size, below 1 while its longest word would not fit the tile at the full size.
    qel_reactive::Signal<double> caption_scale(1.0);
    qel_pieces::leaves::Label label(qel_pieces::text_from_localized(title));
    label.style.font = qel_spec::TextStyleKind::Body;
    label.style.weight = qel_draw::canvas::FontWeight::Bold;
    label.colour = qel_pieces::Source<qel_pieces::canvas::Color>(qel_pieces::canvas::Color::literal(kWhite));
    label.alignment = qel_pieces::leaves::TextAlignment::Center;
    // A long title ("Dots and Boxes") takes two lines on a narrow tile.
    label.wrap = true;
    label.scale = qel_pieces::Source<double>::from_fn([caption_scale] { return caption_scale.get(); });
    BoxedPiece caption = qel_pieces::make_piece([label = std::move(label)](const NodeId& parent) mutable {
        return qel_pieces::leaves::mount_label(std::move(label), parent);
    });
    std::vector<BoxedPiece> column;
    column.push_back(Decorated(std::move(art)).expand(Axis::Width).boxed());
    column.push_back(in_layout(std::move(caption), std::make_shared<CaptionLayout>(title, caption_scale)));
    BoxedPiece content = in_layout(gamekit::decorate::stack(qel_pieces::containers::Axis::Vertical, 10,
                                                            layout::CrossAlignment::Center, std::move(column)),
                                   std::make_shared<TileContentLayout>());
    BoxedPiece tile = Decorated(std::move(content))
                          .padding(12, 12, 12, 12)
                          .background(kTileBackground)
                          .rounded_corners(20)
                          .tap_action(std::make_shared<const std::function<void()>>(
                              [route, kind] { route.set(static_cast<std::uint8_t>(kind)); }))
                          .accessibility_label(std::move(title))
                          .element_id(qel_pieces::ElementId("tile_" + id(kind)))
                          .expand(Axis::Width)
                          .boxed();
    return focusable_at_home(std::move(tile), route);
}

// Grows from 0.94 to full size about the tile's centre as the tile fades in.
qel_core::tree::ViewTransform tile_transform(double visibility) {
    qel_core::tree::ViewTransform transform;
    transform.sx = kHiddenTileScale + (1 - kHiddenTileScale) * visibility;
    transform.sy = transform.sx;
    return transform;
}

// The tile fades and scales with its visibility, on its own view: a tile at full visibility (every
// tile when the home screen opens) is left as it was built, so the first frame pays for nothing it
// does not show.
void follow_visibility(const AppStatePtr& state, std::size_t position, NodeId tile) {
    auto shown = std::make_shared<double>(1.0);
    qel_reactive::create_render_effect([state, position, tile, shown] {
        const double visibility = state->visibility.get()[position];
        if (visibility == *shown) return;
        *shown = visibility;
        qel_reactive::untrack([&] {
            qel_core::tree::animate_opacity(tile, visibility);
            qel_core::tree::animate_position(tile, tile_transform(visibility));
        });
    });
}

BoxedPiece grid_cell(const AppStatePtr& state, std::size_t position, const GameEntries& entries) {
    const GameKind kind = kHomeOrder[position];
    return qel_pieces::make_piece([state, position, kind, entries](const NodeId& parent) {
        structure::ConditionalRegion region;
        region.condition = structure::shared_fn([state, position, kind] {
            return state->visibility.get()[position] > 0 ||
                   game_visible_for_players(kind, players_for(*state), state->filter.get());
        });
        region.then_branch = structure::shared_fn([state, position, kind, entries] {
            BoxedPiece built = qel_pieces::make_piece([state, position, kind, entries](const NodeId& at) {
                qel_pieces::decorators::EnabledDecorator enabled;
                enabled.enabled = qel_pieces::Source<bool>::from_fn(
                    [state, kind] { return game_visible_for_players(kind, players_for(*state), state->filter.get()); });
                enabled.child = qel_pieces::ChildBuilder(home_tile(state->route, kind, entries));
                const NodeId tile = qel_pieces::decorators::enabled(std::move(enabled), at);
                follow_visibility(state, position, tile);
                return tile;
            });
            return qel_pieces::ChildBuilder(Decorated(std::move(built)).expand(Axis::Width).boxed());
        });
        return structure::mount_dynamic(std::move(region), parent);
    });
}

BoxedPiece grid(const AppStatePtr& state, const GameEntries& entries) {
    return qel_pieces::make_piece([state, entries](const NodeId& parent) {
        qel_pieces::containers::WrapOptions options{16, 16, layout::CrossAlignment::Center,
                                                    qel_pieces::containers::WrapArrangement::Uniform};
        NodeId node = qel_core::tree::mount_element_with_layout(
            parent, "qel.container", qel_core::AnyValue(qel_pieces::decorators::ContainerProps{}),
            qel_pieces::containers::wrap_layout(options), {}, false);
        for (std::size_t i = 0; i < kGameCount; ++i) qel_pieces::build(grid_cell(state, i, entries), node);
        return node;
    });
}

// A gear: eight spokes around a ring with a hub.
void draw_settings_icon(qel_pieces::canvas::Painter& painter, double width, double height) {
    namespace canvas = qel_pieces::canvas;
    const double cx = width / 2;
    const double cy = height / 2;
    canvas::StrokeStyle style;
    style.width = 2.64;
    style.cap = canvas::LineCap::Round;
    style.join = canvas::LineJoin::Round;
    for (int k = 0; k < 8; ++k) {
        const double angle = k * M_PI / 4;
        const double dx = std::cos(angle);
        const double dy = std::sin(angle);
        canvas::stroke(painter, canvas::Shape::line(cx + 7.5 * dx, cy + 7.5 * dy, cx + 11 * dx, cy + 11 * dy),
                       kSettingsIconInk, style);
    }
    canvas::stroke(painter, canvas::Shape::ellipse(cx - 7.5, cy - 7.5, 15, 15), kSettingsIconInk, style);
    canvas::stroke(painter, canvas::Shape::ellipse(cx - 2.5, cy - 2.5, 5, 5), kSettingsIconInk, style);
}

BoxedPiece settings_button() {
    return Decorated(gamekit::decorate::canvas_of(draw_settings_icon))
        .tap_action(std::make_shared<const std::function<void()>>([] { (void)qel_piece_settings::open(); }))
        .accessibility_label(qel_localization_ui::settings_text())
        .element_id(qel_pieces::ElementId::from_static("home_settings"))
        .frame(44, 44)
        .boxed();
}

// Wraps `content` in a dynamic region shown while `condition` holds.
BoxedPiece shown_while(std::function<bool()> condition, std::function<BoxedPiece()> content) {
    return qel_pieces::make_piece(
        [condition = std::move(condition), content = std::move(content)](const NodeId& parent) mutable {
            structure::ConditionalRegion region;
            region.condition = structure::shared_fn(std::move(condition));
            region.then_branch =
                structure::shared_fn([content = std::move(content)] { return qel_pieces::ChildBuilder(content()); });
            return structure::mount_dynamic(std::move(region), parent);
        });
}

// Both the tap and the key handler write the count even when it is already `n`.
void select_player_count(qel_reactive::Signal<std::size_t> count, std::size_t n) {
    qel_reactive::untrack([&] { count.set(n); });
}

// The chip's handlers: a tap, or Enter or Space pressed (not released) while it has the focus.
BoxedPiece on_chip_input(BoxedPiece inner, qel_reactive::Signal<std::size_t> count, std::size_t n) {
    return qel_pieces::make_piece([inner = std::move(inner), count, n](const NodeId& parent) mutable {
        NodeId node = qel_pieces::build(std::move(inner), parent);
        qel_pieces::enable_tap(node);
        // attach_handler runs under the owner current now and drops events once it is gone.
        qel_pieces::attach_handler(node, [count, n](const qel_core::NativeEvent& event) {
            if (event.kind == qel_core::EventKind::Tap) {
                select_player_count(count, n);
            } else if (event.kind == qel_core::EventKind::Key) {
                const auto* key = event.as<qel_core::event::Key>();
                if (key == nullptr || key->phase == qel_core::event::KeyPhase::Released) return;
                if (key->name == "Enter" || key->name == " ") select_player_count(count, n);
            }
        });
        return node;
    });
}

BoxedPiece with_min_height(BoxedPiece inner, double height) {
    return qel_pieces::make_piece([inner = std::move(inner), height](const NodeId& parent) mutable {
        return qel_pieces::decorators::limit(
            {qel_pieces::Source<double>(height), qel_pieces::decorators::LimitKind::MinHeight,
             qel_pieces::ChildBuilder(std::move(inner))},
            parent);
    });
}

BoxedPiece with_surface(BoxedPiece inner, std::function<qel_pieces::decorators::Surface()> surface) {
    return qel_pieces::make_piece(
        [inner = std::move(inner), surface = std::move(surface)](const NodeId& parent) mutable {
            return qel_pieces::decorators::surface(
                {qel_pieces::Source<qel_pieces::decorators::Surface>::from_fn(std::move(surface)), false,
                 qel_pieces::ChildBuilder(std::move(inner))},
                parent);
        });
}

BoxedPiece with_chip_accessibility(BoxedPiece inner, qel_reactive::Signal<std::size_t> count, std::size_t n) {
    return qel_pieces::make_piece([inner = std::move(inner), count, n](const NodeId& parent) mutable {
        qel_pieces::AccessibilitySpec spec;
        spec.label = qel_pieces::text_from_localized(
            qel_localization_ui::core_text("home_player_count").arg("n", static_cast<std::int64_t>(n)));
        spec.state = qel_pieces::Source<bool>::from_fn([count, n] { return count.get() == n; });
        return qel_pieces::decorators::accessible({std::move(spec), qel_pieces::ChildBuilder(std::move(inner))},
                                                  parent);
    });
}

// The label's width: its text in the current language at the bar's size and weight, whole pixels,
// so it never wraps or shrinks.
BoxedPiece with_text_width(BoxedPiece inner, LocalizedText text) {
    return qel_pieces::make_piece([inner = std::move(inner), text = std::move(text)](const NodeId& parent) mutable {
        auto width = qel_pieces::Source<std::optional<double>>::from_fn([text]() -> std::optional<double> {
            qel_core::TextStyle style;
            style.weight = kFilterTextWeight;
            return std::ceil(qel_core::measure_text(qel_localization_ui::resolve(text), style, kFilterTextSize).width);
        });
        return qel_pieces::decorators::frame({std::move(width), qel_pieces::Source<std::optional<double>>(std::nullopt),
                                              qel_pieces::ChildBuilder(std::move(inner))},
                                             parent);
    });
}

constexpr std::string_view kChipIds[] = {"home_players_1", "home_players_2", "home_players_3", "home_players_4"};

// The settings button when the settings use a window of their own, and the player filter bar
// left of it while the filter is on (nothing in this program switches the filter on).
BoxedPiece header(const AppStatePtr& state, bool uses_own_window) {
    return shown_while([state, uses_own_window] { return state->filter.get() || uses_own_window; },
                       [state, uses_own_window] { return home_header(state->filter, state->count, uses_own_window); });
}

BoxedPiece visibility_animator(const AppStatePtr& state) {
    return gamekit::animation::animator(
        [state] {
            const std::array<double, kGameCount> targets = visibility_targets(state->filter.get(), state->count.get());
            return state->visibility.get() != targets;
        },
        [state](const qel_core::frame::FrameTick& tick) {
            return qel_reactive::untrack([&] { return step_tile_visibility(*state, tick.delta.as_seconds()); });
        });
}

}  // namespace

std::vector<std::string> caption_unbroken_runs(std::string_view text, std::string_view locale) {
    std::vector<std::string> runs;
    // One iterator per thread for the language last asked, reset for each text: every caption of
    // the home grid asks, and making an iterator costs more than breaking a title.
    struct LineBreaks {
        std::string tag;
        std::unique_ptr<icu::BreakIterator> iterator;
    };
    thread_local LineBreaks kept;
    if (!kept.iterator || kept.tag != locale) {
        UErrorCode status = U_ZERO_ERROR;
        kept.tag = std::string(locale);
        kept.iterator.reset(
            icu::BreakIterator::createLineInstance(icu::Locale::forLanguageTag(kept.tag, status), status));
        if (U_FAILURE(status)) kept.iterator.reset();
    }
    if (!kept.iterator) return {std::string(text)};
    icu::BreakIterator* breaks = kept.iterator.get();
    const icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    breaks->setText(unicode);
    std::int32_t start = breaks->first();
    for (std::int32_t end = breaks->next(); end != icu::BreakIterator::DONE; start = end, end = breaks->next()) {
        icu::UnicodeString piece = unicode.tempSubStringBetween(start, end);
        piece.trim();
        if (piece.isEmpty()) continue;
        std::string run;
        piece.toUTF8String(run);
        runs.push_back(std::move(run));
    }
    return runs;
}

BoxedPiece home_tile(qel_reactive::Signal<std::uint8_t> route, GameKind kind) {
    return home_tile(route, kind, game_entry);
}

BoxedPiece home_tile(qel_reactive::Signal<std::uint8_t> route, GameKind kind, const GameEntries& entries) {
    GameEntry entry = entries(kind);
    return game_tile(route, kind, entry.title(), entry.home_tile());
}

qel_pieces::decorators::Surface player_chip_style(qel_reactive::Signal<std::size_t> count, std::size_t n) {
    qel_pieces::decorators::Surface surface;
    surface.radius = {qel_pieces::decorators::CornerRadius::Kind::Absolute, 9};
    surface.background = qel_pieces::decorators::Paint(count.get() == n ? kChipSelectedBackground : kChipBackground);
    return surface;
}

void player_count_chip(std::size_t n, qel_reactive::Signal<std::size_t> count, std::vector<BoxedPiece>& chips) {
    BoxedPiece number = gamekit::chrome::styled_text(
        qel_localization_ui::localized(gamekit::catalog(), "party_count").arg("n", static_cast<std::int64_t>(n)),
        kFilterTextWeight, kWhite, kFilterTextSize);
    BoxedPiece sized = Decorated(with_min_height(Decorated(std::move(number)).padding(10, 10, 10, 10).boxed(), 44))
                           .expand(Axis::Width)
                           .boxed();
    BoxedPiece surfaced = with_surface(std::move(sized), [count, n] { return player_chip_style(count, n); });
    BoxedPiece handled = with_chip_accessibility(on_chip_input(std::move(surfaced), count, n), count, n);
    Decorated chip(std::move(handled));
    if (n >= kFewestPlayers && n <= kMostPlayers) {
        chips.push_back(std::move(chip)
                            .element_id(qel_pieces::ElementId(std::string(kChipIds[n - 1])))
                            .expand(Axis::Width)
                            .boxed());
    } else {
        chips.push_back(std::move(chip).expand(Axis::Width).boxed());
    }
}

BoxedPiece player_filter_bar(qel_reactive::Signal<std::size_t> count) {
    LocalizedText label_text = gamekit::label_home_players_label();
    BoxedPiece label = with_text_width(
        gamekit::chrome::styled_text(label_text, kFilterTextWeight, kWhite, kFilterTextSize), label_text);
    std::vector<BoxedPiece> chips;
    for (std::size_t n = kFewestPlayers; n <= kMostPlayers; ++n) player_count_chip(n, count, chips);
    std::vector<BoxedPiece> row;
    row.push_back(std::move(label));
    row.push_back(Decorated(gamekit::decorate::stack(qel_pieces::containers::Axis::Horizontal, 4,
                                                     layout::CrossAlignment::Center, std::move(chips)))
                      .expand(Axis::Width)
                      .boxed());
    qel_pieces::decorators::Surface surface;
    surface.radius = {qel_pieces::decorators::CornerRadius::Kind::Absolute, 12};
    surface.background = qel_pieces::decorators::Paint(kFilterBarBackground);
    return Decorated(gamekit::decorate::stack(qel_pieces::containers::Axis::Horizontal, 8,
                                              layout::CrossAlignment::Center, std::move(row)))
        .padding(4, 4, 4, 4)
        .surface(std::move(surface))
        .element_id(qel_pieces::ElementId::from_static("home_player_filter"))
        .expand(Axis::Width)
        .boxed();
}

BoxedPiece home_header(qel_reactive::Signal<bool> filter, qel_reactive::Signal<std::size_t> count,
                       bool uses_own_settings_window) {
    std::vector<BoxedPiece> row;
    row.push_back(
        Decorated(shown_while([filter] { return filter.get(); }, [count] { return player_filter_bar(count); }))
            .expand(Axis::Width)
            .boxed());
    if (uses_own_settings_window) row.push_back(settings_button());
    return Decorated(gamekit::decorate::stack(qel_pieces::containers::Axis::Horizontal, 6,
                                              layout::CrossAlignment::Center, std::move(row)))
        .expand(Axis::Width)
        .boxed();
}

bool step_tile_visibility(const AppState& state, double seconds) {
    const std::array<double, kGameCount> targets =
        visibility_targets(state.filter.get_untracked(), state.count.get_untracked());
    std::array<double, kGameCount> values = state.visibility.get_untracked();
    if (values == targets) return true;
    const double step = seconds / kFadeSeconds;
    const bool jump = qel_core::reduce_motion_now();
    for (std::size_t i = 0; i < kGameCount; ++i) {
        values[i] = jump ? targets[i] : values[i] + std::min(step, std::max(-step, targets[i] - values[i]));
    }
    state.visibility.set(values);
    return values == targets;
}

BoxedPiece home_page(const AppStatePtr& state, bool uses_own_settings_window) {
    return home_page(state, uses_own_settings_window, game_entry);
}

BoxedPiece home_page(const AppStatePtr& state, bool uses_own_settings_window, GameEntries entries) {
    std::vector<BoxedPiece> column;
    column.push_back(header(state, uses_own_settings_window));
    column.push_back(grid(state, entries));
    BoxedPiece padded = Decorated(gamekit::decorate::stack(qel_pieces::containers::Axis::Vertical, 20,
                                                           layout::CrossAlignment::Start, std::move(column)))
                            .padding(20, 20, 20, 20)
                            .boxed();
    auto scrolling = qel_pieces::containers::stack(
        qel_pieces::containers::StackOptions{.mode = qel_pieces::containers::StackMode::Scrolling}, std::move(padded));
    BoxedPiece scroller = qel_pieces::make_piece([scrolling = std::move(scrolling)](const NodeId& parent) mutable {
        return std::move(scrolling).build(parent);
    });
    std::vector<BoxedPiece> layers;
    layers.push_back(Decorated(std::move(scroller)).expand(Axis::Both).boxed());
    layers.push_back(visibility_animator(state));
    BoxedPiece hosted = qel_pieces::make_piece([layers = std::move(layers)](const NodeId& parent) mutable {
        NodeId node = qel_core::tree::mount_element_with_layout(
            parent, "qel.container", qel_core::AnyValue(qel_pieces::decorators::ContainerProps{}),
            std::make_shared<layout::OverlayLayout>(false, layout::Alignment::TopLeading), {}, false);
        for (BoxedPiece& layer : layers) qel_pieces::build(std::move(layer), node);
        return node;
    });
    return Decorated(std::move(hosted))
        .expand(Axis::Both)
        .background(kPageBackground)
        .element_id(qel_pieces::ElementId::from_static("home"))
        .expand(Axis::Both)
        .boxed();
}

}  // namespace quindle
