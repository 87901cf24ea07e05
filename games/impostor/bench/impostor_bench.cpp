// Impostor: the work of one display frame while no card is open, on the page mounted on the
// recording tree at 1280 × 800 with ten players (the frame tick bumps the match's revision, so every
// text, enabled state and canvas that reads the match is evaluated again): in the reveal view and
// in the voting view with its ten vote cards. Goal: at most 1 ms a frame. What the player waits for
// in each view's frame at 1920 × 1080 and 1280 × 800: the canvases' draw lists and their replay
// (within 4 ms). And reading a word list and setting up a round from it, which a new round or a
// player-count change does: at most 1 ms.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gamekit/bench/frame.hpp"
#include "impostor/draw.hpp"
#include "impostor/model.hpp"
#include "impostor/screen.hpp"
#include "impostor/words.hpp"
#include "qel_core/tree/frame.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/framed_tree.hpp"

namespace {

// The recording tree, counting the draw lists the canvases send.
struct CountingTree : qel_test::FramedTree {
    std::size_t sent = 0;
    void set_draw_commands(qel_core::NodeId element, qel_core::AnyValue commands) override {
        ++sent;
        qel_test::FramedTree::set_draw_commands(element, std::move(commands));
    }
};

std::vector<impostor::Category> sample_words() {
    std::vector<impostor::Category> words;
    for (std::uint64_t id = 1; id <= 12; ++id) {
        impostor::Category category{id, "Category " + std::to_string(id), {}};
        for (int w = 0; w < 40; ++w) category.words.push_back("Word " + std::to_string(id) + "-" + std::to_string(w));
        words.push_back(std::move(category));
    }
    return words;
}

impostor::Settings all_enabled() {
    return {.roles = 2, .hint = true, .enabled = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, .language = 0};
}

// The page of a ten-player match in `phase`, every canvas sized as on a 1280 × 800 window.
struct MountedPage {
    explicit MountedPage(impostor::Phase phase) {
        qel_localization::set_locale("en");
        impostor::Opening opening;
        opening.feedback = {false, false, true};
        opening.settings = all_enabled();
        opening.match = impostor::Game::new_game(4, 99);
        opening.match.set_player_count(10, sample_words(), opening.settings);
        opening.match.phase = phase;
        qel_core::frame::set_frame_host(std::make_shared<qel_core::frame::TreeFrameHost>());
        root = qel_reactive::with_owner(owner, [&] {
            state = impostor::make_state(std::move(opening));
            return qel_pieces::build(impostor::page(state), window);
        });
        qel_reactive::flush_now();
        for (qel_core::NodeId node : tree.subtree_of(root)) {
            const qel_test::RecordedElement* element = tree.find(node);
            if (element == nullptr || element->kind != "qel.canvas") continue;
            ++canvases;
            double height = canvases == 1 ? 800 : phase == impostor::Phase::Reveal ? 520 : 72;
            double width = canvases == 1 ? 1280 : 1248;
            tree.set_frame(node, {0, 0, width, height});
            tree.dispatch(node, {qel_core::EventKind::SizeChanged, qel_core::event::Pair{width, height}});
        }
        qel_reactive::flush_now();
    }
    ~MountedPage() { qel_reactive::dispose_owner(owner); }

    CountingTree& tree = qel_test::RecordingTree::install_as<CountingTree>();
    qel_core::NodeId window = tree.make_root(1280, 800);
    qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
    impostor::StatePtr state;
    qel_core::NodeId root;
    int canvases = 0;
};

void run_frames(benchmark::State& bench, impostor::Phase phase) {
    MountedPage page(phase);
    double now = 0;
    page.tree.frame(now);
    qel_reactive::flush_now();
    const std::size_t before = page.tree.sent;
    for (auto _ : bench) {
        now += 1.0 / 60;
        page.tree.frame(now);
        qel_reactive::flush_now();
    }
    bench.counters["canvases"] = page.canvases;
    bench.counters["lists_sent_per_frame"] =
        benchmark::Counter(static_cast<double>(page.tree.sent - before), benchmark::Counter::kAvgIterations);
}

void BM_FrameInTheRevealView(benchmark::State& bench) { run_frames(bench, impostor::Phase::Reveal); }
BENCHMARK(BM_FrameInTheRevealView)->Unit(benchmark::kMicrosecond);

void BM_FrameInTheVotingViewWithTenCards(benchmark::State& bench) { run_frames(bench, impostor::Phase::Voting); }
BENCHMARK(BM_FrameInTheVotingViewWithTenCards)->Unit(benchmark::kMicrosecond);

// The canvases of a view's frame on one window: the backdrop over the whole window, and in the
// reveal view the card below the header, 16 units in from either side, its back showing the stripes
// the player holds to lift (the face shows a few words and the emblem). The backdrop of the voting
// view lays its large question marks over the window; its vote cards are plain buttons but for the
// selected one's ring.
constexpr double kHeaderHeight = 76;
constexpr double kBelowCard = 190;

impostor::Game ten_players(impostor::Phase phase) {
    impostor::Game game = impostor::Game::new_game(4, 99);
    game.set_player_count(10, sample_words(), all_enabled());
    game.phase = phase;
    game.turn = 3;
    return game;
}

void BM_RevealViewFrame(benchmark::State& bench) {
    qel_localization::set_locale("en");
    const impostor::Game game = ten_players(impostor::Phase::Reveal);
    const impostor::CardTexts texts{"Hold to see your word", "You are the impostor"};
    gamekit::bench::time_frame(bench, [&](qel_pieces::canvas::Painter& painter, double width, double height) {
        impostor::draw_backdrop(painter, width, height, game);
        qel_pieces::canvas::save(painter);
        qel_pieces::canvas::transform(painter, 1, 0, 0, 1, 16, kHeaderHeight);
        // The card's canvas ends at its edges.
        const double card_width = width - 32, card_height = height - kHeaderHeight - kBelowCard;
        qel_pieces::canvas::clip(painter, qel_pieces::canvas::Shape::rect(0, 0, card_width, card_height));
        impostor::draw_reveal_card(painter, card_width, card_height, game, true, texts);
        qel_pieces::canvas::restore(painter);
    });
}
BENCHMARK(BM_RevealViewFrame)->Apply(gamekit::bench::frame_sizes);

void BM_VotingViewFrame(benchmark::State& bench) {
    qel_localization::set_locale("en");
    const impostor::Game game = ten_players(impostor::Phase::Voting);
    gamekit::bench::time_frame(bench, [&](qel_pieces::canvas::Painter& painter, double width, double height) {
        impostor::draw_backdrop(painter, width, height, game);
        qel_pieces::canvas::save(painter);
        qel_pieces::canvas::transform(painter, 1, 0, 0, 1, 16, kHeaderHeight);
        impostor::draw_vote_ring(painter, width - 32, 72, 2, 2);
        qel_pieces::canvas::restore(painter);
    });
}
BENCHMARK(BM_VotingViewFrame)->Apply(gamekit::bench::frame_sizes);

// The shipped English list when the resources are at hand (QEL_ASSET_ROOT), else a list of the
// same size parsed from text.
void BM_WordListAndRoundSetUp(benchmark::State& bench) {
    bool shipped = !impostor::load_word_list(0).empty();
    std::string text = "[";
    for (const impostor::Category& category : sample_words()) {
        if (text.size() > 1) text += ",";
        text += qel_json::write(category).value();
    }
    text += "]";
    impostor::Game game = impostor::Game::new_game(4, 7);
    impostor::Settings settings = all_enabled();
    for (auto _ : bench) {
        std::vector<impostor::Category> words =
            shipped ? impostor::load_word_list(0) : impostor::parse_word_list(text).value();
        benchmark::DoNotOptimize(game.start_round(words, settings));
    }
    bench.counters["shipped_list"] = shipped ? 1 : 0;
}
BENCHMARK(BM_WordListAndRoundSetUp)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
