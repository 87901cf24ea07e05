// Game pages: the cover that shows the page of the game the route names, over the home page.

#include <utility>

#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/screen_hooks.hpp"
#include "qel_core/layout/content.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/nav/nav.hpp"
#include "qel_pieces/structure.hpp"
#include "qel_reactive/reactive.hpp"
#include "quindle/app.hpp"

namespace quindle {

namespace {

using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;

// A game that is not part of the program yet: its colour and the way back, nothing else.
BoxedPiece stand_in_page(GameKind kind) {
    std::vector<BoxedPiece> rows;
    rows.push_back(Decorated(gamekit::chrome::close_button()).padding(8, 8, 8, 8).boxed());
    rows.push_back(Decorated(gamekit::decorate::empty_node()).expand(Axis::Both).boxed());
    return Decorated(gamekit::decorate::stack(qel_pieces::containers::Axis::Vertical, 0,
                                              qel_core::layout::CrossAlignment::Start, std::move(rows)))
        .background(game_color(kind))
        .expand(Axis::Both)
        .boxed();
}

std::optional<std::size_t> count_for(const AppState& state, GameKind kind) {
    switch (count_argument(kind)) {
        case CountArgument::Count:
            return state.count.get_untracked();
        case CountArgument::CountWhenFiltered:
            if (state.filter.get_untracked()) return state.count.get_untracked();
            return std::nullopt;
        case CountArgument::None:
            break;
    }
    return std::nullopt;
}

}  // namespace

std::string route_string(std::uint8_t route) {
    if (route >= kGameCount) return {};
    return id(static_cast<GameKind>(route));
}

bool parse_route(qel_reactive::Signal<std::uint8_t> route, std::string_view text) {
    std::optional<GameKind> kind = from_route(text);
    if (!kind) return false;
    route.set(static_cast<std::uint8_t>(*kind));
    return true;
}

BoxedPiece game_page(const AppStatePtr& state, GameKind kind) {
    gamekit::set_accent(game_color(kind));
    GameEntry entry = game_entry(kind);
    BoxedPiece screen = entry.open_screen ? entry.open_screen(count_for(*state, kind)) : stand_in_page(kind);
    qel_reactive::Signal<std::uint8_t> route = state->route;
    gamekit::on_close_game(std::make_shared<const std::function<void()>>([route] { route.set(kHomeRoute); }));
    return Decorated(std::move(screen)).expand(Axis::Both).boxed();
}

qel_core::NodeId mount_game_cover(const AppStatePtr& state, const qel_core::NodeId& parent) {
    namespace structure = qel_pieces::structure;
    qel_reactive::Signal<std::uint8_t> route = state->route;
    // The backend has no native cover view, so the page is a keyed region over the home page: a
    // new route builds a fresh page in a fresh scope, the home route takes it down.
    structure::KeyedRegion region;
    region.conditional.condition = structure::shared_fn([route] { return route.get() < kGameCount; });
    region.conditional.then_branch = structure::shared_fn([] { return qel_pieces::ChildBuilder(); });
    region.key = structure::shared_fn([route] {
        const std::uint8_t value = route.get();
        return value < kGameCount ? value : structure::kNoContent;
    });
    region.builder =
        std::make_shared<const std::function<qel_pieces::ChildBuilder(std::uint8_t)>>([state](std::uint8_t value) {
            if (value >= kGameCount) return qel_pieces::ChildBuilder();
            const GameKind kind = static_cast<GameKind>(value);
            return qel_pieces::ChildBuilder(
                Decorated(game_page(state, kind)).background(game_color(kind)).expand(Axis::Both).boxed());
        });
    qel_core::NodeId node = qel_core::tree::mount_layout_node(
        parent, std::make_shared<qel_core::layout::OverlayLayout>(false, qel_core::layout::Alignment::Center), {},
        false, {});
    structure::mount_keyed(std::move(region), node);

    // The route joins navigation: deep links open a game, back returns home.
    qel_core::nav::StackSpec spec;
    spec.select = [route](const std::string& segment) { return parse_route(route, segment); };
    spec.push = spec.select;
    spec.back = [route](bool) {
        if (route.get_untracked() >= kGameCount) return false;
        route.set(kHomeRoute);
        return true;
    };
    spec.name = [route] { return route_string(route.get_untracked()); };
    spec.segments = [route]() -> std::vector<std::string> {
        std::string text = route_string(route.get_untracked());
        if (text.empty()) return {};
        return {text};
    };
    spec.rank = [route]() -> std::uint64_t { return route.get_untracked() < kGameCount ? 1 : 0; };
    spec.is_active = [] { return true; };
    const std::uint64_t serial = qel_core::nav::register_stack(std::move(spec));
    qel_reactive::on_cleanup(qel_reactive::current_owner(), [serial] { qel_core::nav::unregister_stack(serial); });
    return node;
}

}  // namespace quindle
