// The home screen: a scrolling page with the header and the wrapping grid of game tiles. Tiles the
// visibility rule hides fade out over 0.2 s and are unmounted once transparent; tiles it shows are
// mounted at once and fade in.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "gamekit/animation.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/texts.hpp"
#include "qel_core/environment/ambient.hpp"
#include "qel_core/tree/element_id.hpp"
#include "qel_core/layout/decorators.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_pieces/container_props.hpp"
#include "qel_pieces/containers.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_pieces/modifiers.hpp"
#include "qel_pieces/structure.hpp"
#include "qel_piece_settings/state.hpp"
#include "quindle/app.hpp"

QEL_DECLARE_ELEMENT_ID("quindle", "3.0.3", "home", false);
QEL_DECLARE_ELEMENT_ID("quindle", "3.0.3", "home_settings", false);
QEL_DECLARE_ELEMENT_ID("quindle", "3.0.3", "home_player_filter", false);

namespace quindle {

namespace {

namespace layout = qel_core::layout;
namespace structure = qel_pieces::structure;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using qel_core::NodeId;
using qel_core::Rgba;

constexpr Rgba kPageBackground{16 / 255.0, 16 / 255.0, 36 / 255.0, 1};
constexpr Rgba kTileBackground{1, 1, 1, 0.08};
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

BoxedPiece in_layout(BoxedPiece content, layout::LayoutHandle handle) {
    return qel_pieces::make_piece([content = std::move(content), handle](const NodeId& parent) mutable {
        NodeId node = qel_core::tree::mount_layout_node(parent, handle, {}, false, {});
        qel_pieces::build(std::move(content), node);
        return node;
    });
}

std::size_t players_for(const AppState& state) { return state.filter.get() ? state.count.get() : 1; }

BoxedPiece game_tile(qel_reactive::Signal<std::uint8_t> route, GameKind kind, LocalizedText title, BoxedPiece artwork) {
    BoxedPiece art = in_layout(Decorated(std::move(artwork)).rounded_corners(16).boxed(),
                               std::make_shared<layout::AspectLayout>(1.0));
    BoxedPiece caption = gamekit::decorate::label(
        title, gamekit::decorate::LabelLook{.kind = qel_spec::TextStyleKind::Body,
                                            .weight = qel_draw::canvas::FontWeight::Bold,
                                            .alignment = qel_pieces::leaves::TextAlignment::Center,
                                            .colour = {1, 1, 1, 1}});
    std::vector<BoxedPiece> column;
    column.push_back(Decorated(std::move(art)).expand(Axis::Width).boxed());
    column.push_back(std::move(caption));
    BoxedPiece content = in_layout(gamekit::decorate::stack(qel_pieces::containers::Axis::Vertical, 10,
                                                            layout::CrossAlignment::Center, std::move(column)),
                                   std::make_shared<TileContentLayout>());
    return Decorated(std::move(content))
        .padding(12, 12, 12, 12)
        .background(kTileBackground)
        .rounded_corners(20)
        .tap_action(std::make_shared<const std::function<void()>>(
            [route, kind] { route.set(static_cast<std::uint8_t>(kind)); }))
        .accessibility_label(std::move(title))
        .element_id(qel_pieces::ElementId("tile_" + id(kind)))
        .expand(Axis::Width)
        .boxed();
}

BoxedPiece grid_cell(const AppStatePtr& state, std::size_t position) {
    const GameKind kind = kHomeOrder[position];
    return qel_pieces::make_piece([state, position, kind](const NodeId& parent) {
        structure::ConditionalRegion region;
        region.condition = structure::shared_fn([state, position, kind] {
            return state->visibility.get()[position] > 0 ||
                   game_visible_for_players(kind, players_for(*state), state->filter.get());
        });
        region.then_branch = structure::shared_fn([state, position, kind] {
            qel_pieces::WrappedPiece piece;
            piece.inner = home_tile(state->route, kind);
            piece.wrappers.emplace_back([state, kind](BoxedPiece inner) -> BoxedPiece {
                return qel_pieces::make_piece([state, kind, inner = std::move(inner)](const NodeId& at) mutable {
                    qel_pieces::decorators::EnabledDecorator enabled;
                    enabled.enabled = qel_pieces::Source<bool>::from_fn([state, kind] {
                        return game_visible_for_players(kind, players_for(*state), state->filter.get());
                    });
                    enabled.child = qel_pieces::ChildBuilder(std::move(inner));
                    return qel_pieces::decorators::enabled(std::move(enabled), at);
                });
            });
            piece = qel_pieces::decorators::opacity(
                std::move(piece),
                qel_pieces::Source<double>::from_fn([state, position] { return state->visibility.get()[position]; }));
            BoxedPiece built = qel_pieces::make_piece([piece = std::move(piece)](const NodeId& at) mutable {
                return qel_pieces::build_with_modifiers(std::move(piece), at);
            });
            return qel_pieces::ChildBuilder(Decorated(std::move(built)).expand(Axis::Width).boxed());
        });
        return structure::mount_dynamic(std::move(region), parent);
    });
}

BoxedPiece grid(const AppStatePtr& state) {
    return qel_pieces::make_piece([state](const NodeId& parent) {
        qel_pieces::containers::WrapOptions options{16, 16, layout::CrossAlignment::Center,
                                                    qel_pieces::containers::WrapArrangement::Uniform};
        NodeId node = qel_core::tree::mount_element_with_layout(
            parent, "qel.container", qel_core::AnyValue(qel_pieces::decorators::ContainerProps{}),
            qel_pieces::containers::wrap_layout(options), {}, false);
        for (std::size_t i = 0; i < kGameCount; ++i) qel_pieces::build(grid_cell(state, i), node);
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

// The settings button when the settings use a window of their own (the player filter bar joins
// it while the filter is on; nothing in this program switches the filter on).
BoxedPiece header(const AppStatePtr& state, bool uses_own_window) {
    return qel_pieces::make_piece([state, uses_own_window](const NodeId& parent) {
        structure::ConditionalRegion region;
        region.condition =
            structure::shared_fn([state, uses_own_window] { return state->filter.get() || uses_own_window; });
        region.then_branch = structure::shared_fn([uses_own_window] {
            std::vector<BoxedPiece> row;
            row.push_back(Decorated(gamekit::decorate::empty_node()).expand(Axis::Width).boxed());
            if (uses_own_window) row.push_back(settings_button());
            return qel_pieces::ChildBuilder(
                Decorated(gamekit::decorate::stack(qel_pieces::containers::Axis::Horizontal, 6,
                                                   layout::CrossAlignment::Center, std::move(row)))
                    .expand(Axis::Width)
                    .boxed());
        });
        return structure::mount_dynamic(std::move(region), parent);
    });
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

BoxedPiece home_tile(qel_reactive::Signal<std::uint8_t> route, GameKind kind) {
    GameEntry entry = game_entry(kind);
    return game_tile(route, kind, entry.title(), entry.home_tile());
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
    std::vector<BoxedPiece> column;
    column.push_back(header(state, uses_own_settings_window));
    column.push_back(grid(state));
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
