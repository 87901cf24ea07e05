// Game pages: the cover that shows the page of the game the route names, over the home page.

#include <utility>

#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/screen_hooks.hpp"
#include "qel_core/layout/content.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_pieces/nav.hpp"
#include "qel_reactive/reactive.hpp"
#include "quindle/app.hpp"

// A game as a cover item: its route text; the party games are never opened by one.
template <>
struct qel_pieces::nav::ItemTraits<quindle::GameKind> {
    static std::optional<quindle::GameKind> parse(const std::string& segment) { return quindle::from_route(segment); }
    static std::string segment(const quindle::GameKind& kind) { return quindle::id(kind); }
};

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

std::optional<GameKind> route_game(std::uint8_t route) {
    if (route >= kGameCount) return std::nullopt;
    return static_cast<GameKind>(route);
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
    qel_reactive::Signal<std::uint8_t> route = state->route;
    // The cover's item follows the route and the route follows the item: a tile or deep link sets
    // the route, the cover's own back (Escape, the back gesture, navigation) clears the item.
    qel_reactive::Signal<std::optional<GameKind>> item(route_game(route.get_untracked()));
    qel_reactive::Effect route_to_item([route, item] {
        std::optional<GameKind> wanted = route_game(route.get());
        if (qel_reactive::untrack([&] { return item.get(); }) != wanted) item.set(wanted);
    });
    qel_reactive::Effect item_to_route([route, item] {
        std::optional<GameKind> shown = item.get();
        const std::uint8_t wanted = shown ? static_cast<std::uint8_t>(*shown) : kHomeRoute;
        if (qel_reactive::untrack([&] { return route.get(); }) != wanted) route.set(wanted);
    });

    qel_pieces::nav::Cover<GameKind> cover;
    cover.item = item;
    cover.background = std::make_shared<const std::function<void(qel_pieces::nav::BackgroundFill&, const GameKind&)>>(
        [](qel_pieces::nav::BackgroundFill& fill, const GameKind& kind) {
            const qel_core::Rgba colour = game_color(kind);
            fill = qel_pieces::nav::BackgroundFill{qel_pieces::nav::BackgroundFill::Tag::Solid, colour.red,
                                                   colour.green, colour.blue, colour.alpha};
        });
    cover.content = std::make_shared<const std::function<qel_pieces::ChildBuilder(const GameKind&)>>(
        [state](const GameKind& kind) { return qel_pieces::ChildBuilder(game_page(state, kind)); });
    // The route joins navigation: deep links open a game, back returns home.
    cover.register_stack = 1;
    return qel_pieces::nav::cover(std::move(cover), parent);
}

}  // namespace quindle
