#include "gamekit/conformance.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/screen_hooks.hpp"
#include "qel_pieces/structure.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_reactive/signal.hpp"

namespace gamekit::conformance {

namespace {

namespace structure = qel_pieces::structure;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;

// The screen of the current case, as the app shell shows a game: the game's colour behind it and a
// close button that leaves it for the app.
std::optional<qel_pieces::BoxedPiece> case_screen() {
    std::optional<qel_core::conformance::TestCase> current = qel_core::conformance::current_case();
    if (!current || !current->content || !current->content->is<ScreenUnderTest>()) return std::nullopt;
    const ScreenUnderTest& screen = current->content->get<ScreenUnderTest>();
    if (!screen.open || !*screen.open) return std::nullopt;
    set_accent(screen.accent);
    on_close_game(std::make_shared<const std::function<void()>>([] { qel_core::conformance::hide_case(); }));
    return Decorated((*screen.open)()).background(screen.accent).expand(Axis::Both).boxed();
}

}  // namespace

void show_screen(qel_core::conformance::TestCase& test, Rgba accent, std::function<qel_pieces::BoxedPiece()> open) {
    test.content = std::make_shared<const qel_core::AnyValue>(ScreenUnderTest{
        .accent = accent,
        .open = std::make_shared<const std::function<qel_pieces::BoxedPiece()>>(std::move(open)),
    });
}

void show_fresh_screen(qel_core::conformance::TestCase& test, Rgba accent, FreshStart fresh,
                       std::function<qel_pieces::BoxedPiece()> open) {
    // Described anew for each run, so each run forgets once.
    auto first_showing = std::make_shared<bool>(true);
    show_screen(test, accent, [first_showing, fresh = std::move(fresh), open = std::move(open)] {
        if (std::exchange(*first_showing, false)) {
            qel_reactive::untrack([&] {
                for (const std::string& key : fresh.forget) (void)remove_save(key);
            });
        }
        const std::optional<std::uint64_t> before = fixed_seed_now();
        if (fresh.seed) set_fixed_seed(*fresh.seed);
        qel_pieces::BoxedPiece screen = open();
        restore_fixed_seed(before);
        return screen;
    });
}

void show_again(const qel_core::conformance::TestCase& test) {
    // Hidden first, so that the screen shown closes (and stores) before the new one reads the store.
    qel_core::conformance::hide_case();
    qel_reactive::flush();
    qel_core::conformance::show_case(test);
    qel_reactive::flush();
}

qel_pieces::BoxedPiece test_host(std::function<qel_pieces::BoxedPiece()> app) {
    return qel_pieces::make_piece([app = std::move(app)](const qel_core::NodeId& parent) {
        // Every showing or hiding of a case flips the signal, so the region is rebuilt each time, even
        // from one case straight to the next.
        qel_reactive::Signal<bool> flip(false);
        qel_core::conformance::set_test_host(
            std::make_shared<const std::function<void()>>([flip] { flip.set(!flip.get_untracked()); }));
        auto content = structure::shared_fn([app]() -> qel_pieces::ChildBuilder {
            std::optional<qel_pieces::BoxedPiece> screen = case_screen();
            return qel_pieces::ChildBuilder(screen ? std::move(*screen) : app());
        });
        return structure::mount_dynamic(
            structure::ConditionalRegion{
                .condition = structure::shared_fn([flip] { return flip.get(); }),
                .then_branch = content,
                .else_branch = content,
            },
            parent);
    });
}

}  // namespace gamekit::conformance
