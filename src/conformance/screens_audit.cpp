// Every game's screen, and each card a player opens over it, passes the accessibility audit: run
// inside the program by the conformance runner, so that the party games, whose tiles stay hidden,
// are reached as well as the others. Each game's screen is shown in turn in the test host; on it
// the audit runs on what the first visit shows (the instructions), then on the board, the pause
// card and every card the pause card opens (settings, instructions), or the cards a screen without
// a pause button opens itself; on each, a player card a canvas draws with a number must be heard
// with it. The cards are found by the kit's naming of their controls, so a
// game added later is swept without a line here; a screen that opens no card is a finding of its
// own, not a silent pass.

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gamekit/conformance.hpp"
#include "gamekit/conformance_play.hpp"
#include "gamekit/descriptor.hpp"
#include "gamekit/multiplayer.hpp"
#include "qel_core/diagnostics/conformance.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_script/test_action.hpp"
#include "quindle/built_games.hpp"
#include "quindle/games.hpp"

namespace quindle::conformance {

namespace {

namespace act = qel_script::conformance::action;
using gamekit::conformance::run_step;
using qel_core::conformance::PendingResult;
using qel_core::conformance::TestDriver;
using qel_core::conformance::TestResult;
using qel_script::conformance::TestAction;
using Findings = std::shared_ptr<std::vector<std::string>>;

// The ids of the elements shown now (scrolled out of sight or not). Cards stay mounted while they
// are hidden, and a tap on one of their buttons would wait out its step's patience for nothing.
std::set<std::string> shown() {
    std::set<std::string> ids;
    for (std::string& id : qel_core::tree::mounted_ids()) {
        std::optional<qel_core::NodeId> node = qel_core::tree::find_by_id(id);
        if (!node) continue;
        std::optional<qel_core::tree::ScreenPresence> presence = qel_core::tree::screen_presence(*node);
        if (presence && presence->shown) ids.insert(std::move(id));
    }
    return ids;
}

// The first of `ids` (in byte order) that ends in `tail`, `excluded` left out.
std::optional<std::string> ending_in(const std::set<std::string>& ids, std::string_view tail,
                                     const std::set<std::string>& excluded = {}) {
    for (const std::string& id : ids) {
        if (id.ends_with(tail) && !excluded.contains(id)) return id;
    }
    return std::nullopt;
}

std::set<std::string> added(const std::set<std::string>& now, const std::set<std::string>& before) {
    std::set<std::string> out;
    std::ranges::set_difference(now, before, std::inserter(out, out.end()));
    return out;
}

// Audits what shows, and the player cards drawn on its canvases: each must be heard with its
// number. A finding is kept and the sweep goes on.
PendingResult audit_here(TestDriver driver, std::string where, Findings findings) {
    TestAction audit = act::A11yAudit{};
    TestResult passed = co_await run_step(driver, audit);
    if (!passed) findings->push_back(where + ": " + passed.error());
    for (const std::string& card : gamekit::multiplayer::unheard_drawn_cards())
        findings->push_back(where + ": " + card);
    co_return TestResult{};
}

// Waits a few frames at a time until `ready` holds: a screen shown, or a card opened or closed,
// is on screen only after the toolkit has laid it out and faded it in or out. Gives up after about
// two seconds, leaving what did not come to the next check to find.
PendingResult until(TestDriver driver, std::function<bool()> ready) {
    for (int frames = 0; frames < 40 && !ready(); ++frames) {
        TestAction pause = act::Pause{0.05};
        (void)co_await run_step(driver, pause);
    }
    co_return TestResult{};
}

PendingResult tap(TestDriver driver, std::string id) {
    TestAction press = act::Tap{std::move(id)};
    co_return co_await run_step(driver, press);
}

// The cards the pause card opens, by the endings of the buttons that open them.
constexpr std::string_view kOpeners[] = {"_settings", "_instructions", "_help"};

PendingResult sweep_game(TestDriver driver, const gamekit::GameDescriptor* game, Findings findings) {
    const std::string name(game->id);
    std::optional<std::size_t> players;
    if (game->players.count == gamekit::CountArgument::Count) players = game->players.min_players;
    qel_core::conformance::TestCase screen;
    gamekit::conformance::show_screen(screen, game->accent, [game, players] { return game->open_screen(players); });
    qel_core::conformance::show_case(std::move(screen));
    qel_reactive::flush();
    (void)co_await until(driver, [] {
        const std::set<std::string> ids = shown();
        return ending_in(ids, "_help_done") || ending_in(ids, "_pause");
    });

    (void)co_await audit_here(driver, name + " on its first opening", findings);
    // The instructions come up on the first visit; the board lies under them.
    if (std::optional<std::string> help_done = ending_in(shown(), "_help_done")) {
        (void)co_await tap(driver, *help_done);
        (void)co_await until(driver, [&] { return !shown().contains(*help_done); });
        (void)co_await audit_here(driver, name + " board", findings);
    }
    const std::set<std::string> board = shown();
    const std::optional<std::string> pause = ending_in(board, "_pause");
    // A screen without a pause button (a deck chooser before a round) offers its cards itself.
    std::set<std::string> card = board;
    if (pause) {
        // A match resumed from an earlier run comes back under its pause card: then the tap finds
        // the card already open.
        (void)co_await tap(driver, *pause);
        (void)co_await until(driver, [&] {
            const std::set<std::string> now = shown();
            return std::ranges::any_of(kOpeners,
                                       [&](std::string_view opener) { return ending_in(now, opener).has_value(); });
        });
        (void)co_await audit_here(driver, name + " pause card", findings);
        card = shown();
    } else if (std::ranges::none_of(kOpeners,
                                    [&](std::string_view opener) { return ending_in(card, opener).has_value(); })) {
        findings->push_back(name + ": no pause button and no card to open on its board");
        co_return TestResult{};
    }
    std::set<std::string> opened_already;
    for (std::string_view opener : kOpeners) {
        std::optional<std::string> button = ending_in(card, opener, opened_already);
        if (!button) continue;
        opened_already.insert(*button);
        if (pause && !shown().contains(*button)) {
            // The last card closed to the board: the pause card comes back with the pause button.
            (void)co_await tap(driver, *pause);
            (void)co_await until(driver, [&] { return shown().contains(*button); });
        }
        const std::set<std::string> under = shown();
        (void)co_await tap(driver, *button);
        (void)co_await until(driver, [&] { return ending_in(added(shown(), under), "_done").has_value(); });
        (void)co_await audit_here(driver, name + " card of " + *button, findings);
        // Back out of it through its own Done.
        if (std::optional<std::string> done = ending_in(added(shown(), under), "_done")) {
            (void)co_await tap(driver, *done);
            (void)co_await until(driver, [&] { return !shown().contains(*done); });
        } else {
            findings->push_back(name + ": the card of " + *button + " has no Done button");
        }
    }
    co_return TestResult{};
}

PendingResult audit_every_screen(TestDriver driver) {
    auto findings = std::make_shared<std::vector<std::string>>();
    for (GameKind kind : kHomeOrder) {
        const gamekit::GameDescriptor* game = descriptor_of(kind);
        if (game == nullptr || !game->open_screen) continue;
        (void)co_await sweep_game(driver, game, findings);
    }
    if (findings->empty()) co_return TestResult{};
    std::string joined;
    for (const std::string& finding : *findings) joined += (joined.empty() ? "" : "\n") + finding;
    co_return std::unexpected(std::move(joined));
}

}  // namespace

void every_game_screen_passes_the_accessibility_audit(qel_core::conformance::TestCase& test) {
    test.proves = {"a11y:screens"};
    test.time_limit = 240.0;
    test.body = std::make_shared<const std::function<PendingResult(TestDriver)>>(
        [](TestDriver driver) { return audit_every_screen(std::move(driver)); });
}

}  // namespace quindle::conformance

QEL_TEST("quindle", quindle::conformance::every_game_screen_passes_the_accessibility_audit);
