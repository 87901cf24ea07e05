// Charades played inside the running program by the conformance runner, its screen shown on its
// own in the test host: a round of the animals deck answered by keys and buttons, paused and ended
// with its score (the round's pause card and its results pass the accessibility audit); then the
// same round, the screen closed and built again from the stored documents, which shows the deck's
// best and deals on from where the round left the deck, and whose settings card shows the rounds
// played emptied at once by Reset Records. Each case starts with nothing of the game stored, so it
// passes alone or after any other.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "charades/documents.hpp"
#include "charades/draw.hpp"
#include "charades/screen.hpp"
#include "charades/texts.hpp"
#include "gamekit/conformance.hpp"
#include "gamekit/documents.hpp"
#include "qel_core/diagnostics/conformance.hpp"
#include "qel_core/tasks/sleep.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_script/test_action.hpp"

namespace charades::conformance {

namespace {

namespace act = qel_script::conformance::action;
using qel_core::conformance::PendingResult;
using qel_core::conformance::TestDriver;
using qel_core::conformance::TestResult;
using qel_script::conformance::TestAction;

// The screen the host shows, for the waits that read its round.
using Held = std::shared_ptr<std::weak_ptr<Screen>>;

// The round the first case plays: two correct answers and two passes, the fifth card on screen.
constexpr std::uint32_t kCorrect = 2;
constexpr std::uint64_t kDealt = 5;

PendingResult step(const TestDriver& driver, TestAction action) {
    return (*driver)(qel_core::AnyValue(std::move(action)));
}

std::string locale_code() { return std::string(deck_locale(qel_localization::locale_signal().get_untracked())); }

std::string resolved(const LocalizedText& text) { return qel_localization_ui::resolve(text); }

// Waits (at most ten seconds) until the round has `answers` answers and no banner shows.
PendingResult answered(Held held, std::size_t answers) {
    for (int i = 0; i < 625; ++i) {
        std::shared_ptr<Screen> screen = held->lock();
        if (!screen) co_return std::unexpected(std::string("the charades screen is gone"));
        bool done = [&] {
            auto reading = screen->play.borrow();
            return reading->round && reading->round->answers.size() == answers && reading->banner == Banner::None;
        }();
        if (done) co_return TestResult{};
        screen.reset();
        co_await qel_core::present::sleep(16);
    }
    co_return std::unexpected("answer " + std::to_string(answers) + " was not taken, or its banner stayed");
}

PendingResult play_round(TestDriver driver, Held held) {
    std::vector<Deck> decks = load_decks(locale_code());
    std::size_t cards = decks.empty() ? 0 : decks.front().card_count();
    // Each action is a named local before it is awaited: the compiler destroys a temporary of a
    // co_await expression twice.
    TestAction help = act::Tap{"ch_help_done"};
    (void)co_await step(driver, help);
    std::vector<TestAction> start = {act::AssertVisible{"ch_decks"},       act::Shot{"decks"},
                                     act::Tap{deck_element_id("animals")}, act::Tap{"ch_start"},
                                     act::AssertVisible{"ch_correct"},     act::Shot{"playing"}};
    for (TestAction action : start) {
        TestResult done = co_await step(driver, action);
        if (!done) co_return done;
    }
    std::vector<TestAction> answers = {act::Key{"Enter", "ch_canvas"}, act::Key{"ArrowUp", "ch_canvas"},
                                       act::Tap{"ch_correct"}, act::Tap{"ch_pass"}};
    for (std::size_t i = 0; i < answers.size(); ++i) {
        TestAction action = answers[i];
        TestResult done = co_await step(driver, action);
        if (!done) co_return done;
        done = co_await answered(held, i + 1);
        if (!done) co_return done;
    }
    std::vector<TestAction> end = {
        act::Key{"Escape", "ch_canvas"},
        act::AssertVisible{"ch_pause_menu"},
        act::A11yAudit{},
        act::Shot{"paused"},
        act::Tap{"ch_pause_settings"},
        act::AssertVisible{"ch_settings_card"},
        act::Shot{"settings"},
        act::Tap{"ch_done"},
        act::AssertVisible{"ch_pause_menu"},
        act::Tap{"ch_end_round"},
        act::AssertText{"ch_score", std::to_string(kCorrect)},
        act::A11yAudit{},
        act::Shot{"results"},
        act::Tap{"ch_to_decks"},
        act::AssertText{"ch_deck_meta:animals", resolved(deck_meta(cards, kCorrect))},
    };
    for (TestAction action : end) {
        TestResult done = co_await step(driver, action);
        if (!done) co_return done;
    }
    co_return TestResult{};
}

PendingResult reopen(TestDriver driver, Held held) {
    const std::optional<qel_core::conformance::TestCase> shown = qel_core::conformance::current_case();
    if (!shown) co_return std::unexpected(std::string("no case is shown"));
    TestResult played = co_await play_round(driver, held);
    if (!played) co_return played;
    gamekit::conformance::show_again(*shown);
    std::string code = locale_code();
    std::vector<Deck> decks = load_decks(code);
    if (decks.empty() || decks.front().id != "animals") co_return std::unexpected(std::string("no animals deck"));
    const Deck& animals = decks.front();
    std::optional<Rotation> rotation = gamekit::load<Rotation>(kRotationKey);
    if (!rotation || !rotation->decks.contains(rotation_key(code, "animals"))) {
        co_return std::unexpected(std::string("the last round's rotation was not stored"));
    }
    DeckPos pos = rotation->decks.at(rotation_key(code, "animals"));
    if (pos.next != kDealt) co_return std::unexpected("the rotation stands at " + std::to_string(pos.next));
    // The next round starts on the cycle's first card not dealt yet, never one of the last round's.
    std::vector<std::size_t> order = shuffled_order(animals.card_count(), pos.seed);
    std::string next = animals.words[order[kDealt]];
    for (std::size_t i = 0; i < kDealt; ++i) {
        if (animals.words[order[i]] == next) co_return std::unexpected("the next card " + next + " was answered");
    }
    std::vector<TestAction> steps = {
        act::AssertMissing{"ch_instructions_card"},
        act::AssertText{"ch_deck_meta:animals", resolved(deck_meta(animals.card_count(), kCorrect))},
        act::Tap{deck_element_id("animals")},
        act::AssertText{"ch_canvas", resolved(card_label(next))},
        act::Shot{"ready"},
        act::Tap{"ch_back"},
        act::AssertVisible{"ch_decks"},
        // Reset Records, confirmed, empties the count the open settings card shows.
        act::Tap{"ch_settings"},
        act::AssertVisible{"ch_settings_card"},
        act::DialogMode{true},
        act::Tap{"ch_reset_records"},
        act::Respond{0},
        act::AssertText{"ch_rounds_played", "0"},
        act::Shot{"records-reset"},
        act::DialogMode{false},
        act::Tap{"ch_done"},
    };
    for (TestAction action : steps) {
        TestResult done = co_await step(driver, action);
        if (!done) co_return done;
    }
    co_return TestResult{};
}

void describe(qel_core::conformance::TestCase& test, Held held) {
    test.proves = {"game:charades"};
    test.time_limit = 60.0;
    gamekit::conformance::show_fresh_screen(
        test, kPageBackground,
        {.forget = {std::string(kSettingsKey), std::string(kRecordsKey), std::string(kRotationKey)}}, [held] {
            std::shared_ptr<Screen> screen = make_screen();
            *held = screen;
            return screen_page(std::move(screen));
        });
}

}  // namespace

void charades_plays_a_round(qel_core::conformance::TestCase& test) {
    auto held = std::make_shared<std::weak_ptr<Screen>>();
    describe(test, held);
    test.body = std::make_shared<const std::function<PendingResult(TestDriver)>>(
        [held](TestDriver driver) { return play_round(std::move(driver), held); });
}

void charades_reopens_with_its_records(qel_core::conformance::TestCase& test) {
    auto held = std::make_shared<std::weak_ptr<Screen>>();
    describe(test, held);
    test.body = std::make_shared<const std::function<PendingResult(TestDriver)>>(
        [held](TestDriver driver) { return reopen(std::move(driver), held); });
}

}  // namespace charades::conformance

QEL_TEST("charades", charades::conformance::charades_plays_a_round);
QEL_TEST("charades", charades::conformance::charades_reopens_with_its_records);
