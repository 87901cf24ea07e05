// Impostor played inside the running program by the conformance runner: the screen shown on its own
// in the test host for a home count of 1 (three players), a whole round held, passed, discussed,
// voted and scored (the vote cards and the result pass the accessibility audit), then a second
// round's first card held, the screen closed and built again from the stored documents, where the
// same turn goes on after Resume. A second case leaves the vote open for a screen reader on the bus
// to press a card. Each starts with nothing of the game stored, so it passes alone or after any
// other.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gamekit/conformance_play.hpp"
#include "impostor/documents.hpp"
#include "impostor/draw.hpp"
#include "impostor/screen.hpp"
#include "qel_core/diagnostics/conformance.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_script/test_action.hpp"

namespace impostor::conformance {

namespace {

namespace act = qel_script::conformance::action;
using qel_core::conformance::PendingResult;
using qel_core::conformance::TestDriver;
using qel_core::conformance::TestResult;
using qel_script::conformance::TestAction;

// The button is (or becomes, within the step's patience) enabled or disabled.
TestAction enabled(std::string id, bool on) {
    act::AssertNative check;
    check.id = std::move(id);
    check.enabled = on;
    return check;
}

// A press on the middle of the reveal card held for `seconds`, then let go. The hold waits in short
// steps: while one long wait of the runner lasts, the program is handed no display frames, and the
// card counts its hold by frames.
std::vector<TestAction> hold_card(double seconds) {
    std::optional<qel_core::NodeId> card = qel_core::tree::find_by_id("impostor_reveal");
    std::optional<qel_core::tree::Rect> frame = card ? qel_core::tree::element_frame(*card) : std::nullopt;
    qel_script::conformance::Point middle{frame ? frame->width / 2 : 10, frame ? frame->height / 2 : 10};
    std::vector<TestAction> steps = {act::Touches{"impostor_reveal", {middle}, "began"}};
    for (double held = 0; held < seconds; held += 0.02) steps.push_back(act::Pause{0.02});
    steps.push_back(act::Touches{"impostor_reveal", {middle}, "ended"});
    return steps;
}

// Past the instructions of a first visit, each of the three players holds the card and passes it
// on, and the group ends its discussion: the vote opens.
PendingResult until_the_vote(TestDriver driver, bool shots) {
    // The instructions come up on a first visit only.
    TestAction help_done = act::Tap{"impostor_help_done"};
    (void)co_await gamekit::conformance::run_step(driver, help_done);
    TestAction idle = act::WaitIdle{};
    (void)co_await gamekit::conformance::run_step(driver, idle);

    std::vector<TestAction> round = {act::AssertMissing{"impostor_resume"}, act::AssertVisible{"impostor_reveal"},
                                     enabled("impostor_next", false)};
    for (int player = 0; player < 3; ++player) {
        // The first player holds the card a while: long enough for a screen reader reading the bus
        // to hear what it shows then.
        for (TestAction& step : hold_card(player == 0 ? 1.0 : 0.3)) round.push_back(std::move(step));
        if (player == 0 && shots) round.push_back(act::Shot{"first-card-seen"});
        round.push_back(enabled("impostor_next", true));
        round.push_back(act::Tap{"impostor_next"});
    }
    round.push_back(act::AssertVisible{"impostor_discussed"});
    if (shots) round.push_back(act::Shot{"discussion"});
    round.insert(round.end(), {act::Tap{"impostor_discussed"}, act::AssertVisible{"impostor_vote:1"}});
    co_return co_await gamekit::conformance::run_steps(driver, std::move(round));
}

PendingResult plays_a_round_and_reopens(TestDriver driver) {
    TestResult voting = co_await until_the_vote(driver, true);
    if (!voting) co_return voting;
    std::vector<TestAction> round;
    round.insert(round.end(), {act::A11yAudit{}, enabled("impostor_confirm", false), act::Tap{"impostor_vote:1"},
                               enabled("impostor_confirm", true), act::Tap{"impostor_confirm"},
                               act::AssertVisible{"impostor_next_round"}, act::A11yAudit{}, act::Shot{"result"},
                               act::Tap{"impostor_next_round"}, act::AssertVisible{"impostor_reveal"}});
    TestResult played = co_await gamekit::conformance::run_steps(driver, std::move(round));
    if (!played) co_return played;

    // Player 1 of the new round sees the card, then the group leaves.
    std::vector<TestAction> second = hold_card(0.4);
    second.push_back(enabled("impostor_next", true));
    TestResult seen = co_await gamekit::conformance::run_steps(driver, std::move(second));
    if (!seen) co_return seen;

    // Closing the screen stores the match (its save hook); the screen built again reads it back.
    std::optional<qel_core::conformance::TestCase> current = qel_core::conformance::current_case();
    if (!current) co_return std::unexpected(std::string("no case shown"));
    qel_core::conformance::show_case(std::move(*current));
    qel_reactive::flush();

    std::vector<TestAction> reopened = {act::WaitIdle{},
                                        act::AssertVisible{"impostor_resume"},
                                        act::Shot{"reopened"},
                                        act::Tap{"impostor_resume"},
                                        act::AssertMissing{"impostor_resume"},
                                        enabled("impostor_next", true),
                                        act::Tap{"impostor_next"},
                                        enabled("impostor_next", false)};
    co_return co_await gamekit::conformance::run_steps(driver, std::move(reopened));
}

// The vote stays open a while, for a screen reader on the accessibility bus to press a card as it
// presses GTK's own buttons; then the first player's card is picked, so the round goes on whether or
// not one did. What the press chose is read on the bus, by the reader.
PendingResult leaves_the_vote_to_a_screen_reader(TestDriver driver) {
    TestResult voting = co_await until_the_vote(driver, false);
    if (!voting) co_return voting;
    std::vector<TestAction> vote;
    for (double open = 0; open < 3.0; open += 0.02) vote.push_back(act::Pause{0.02});
    vote.insert(vote.end(), {act::Tap{"impostor_vote:0"}, enabled("impostor_confirm", true),
                             act::Tap{"impostor_confirm"}, act::AssertVisible{"impostor_next_round"}});
    co_return co_await gamekit::conformance::run_steps(driver, std::move(vote));
}

// A fresh screen for a home count of 1 (three players), with nothing of the game stored, played by
// `body`.
void fresh_case(qel_core::conformance::TestCase& test, PendingResult (*body)(TestDriver)) {
    test.proves = {"game:impostor"};
    test.time_limit = 60.0;
    gamekit::conformance::show_fresh_screen(
        test, kAccent, {.forget = {std::string(kSaveKey), std::string(kSettingsKey), std::string(kFeedbackKey)}},
        [] { return open_screen(1); });
    test.body = std::make_shared<const std::function<PendingResult(TestDriver)>>(
        [body](TestDriver driver) { return body(std::move(driver)); });
}

}  // namespace

void impostor_leaves_the_vote_to_a_screen_reader(qel_core::conformance::TestCase& test) {
    fresh_case(test, leaves_the_vote_to_a_screen_reader);
}

void impostor_plays_a_round_and_reopens(qel_core::conformance::TestCase& test) {
    fresh_case(test, plays_a_round_and_reopens);
}

}  // namespace impostor::conformance

QEL_TEST("impostor", impostor::conformance::impostor_plays_a_round_and_reopens);
QEL_TEST("impostor", impostor::conformance::impostor_leaves_the_vote_to_a_screen_reader);
