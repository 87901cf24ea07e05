#include "gamekit/screen_hooks.hpp"

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "qel/borrow_cell.hpp"
#include "qel_core/layout/text_measure.hpp"
#include "qel_reactive/reactive.hpp"
#include "stamp.hpp"
#include "element_ids.hpp"

// The close buttons carry this id wherever they are built; the chrome declares it as well.
GAMEKIT_ID("close_game");

namespace gamekit {
namespace {

// Each setting is stamped (see stamp.hpp), so that the end of a scope clears only what that scope set.
struct AccentSlot {
    std::optional<Rgba> colour;
    std::uint64_t stamp = 0;
};

struct HookSlot {
    Hook hook;
    std::uint64_t stamp = 0;
};

using HookCell = qel::BorrowCell<HookSlot>;

AccentSlot& ACCENT() {
    thread_local AccentSlot slot;
    return slot;
}

// Readers take a shared borrow and writers an exclusive one; a conflict is a programming error.
HookCell& CLOSE_GAME_HOOK() {
    thread_local HookCell cell("gamekit: the close-game hook is already borrowed");
    return cell;
}

// Answers the hook held before, for the caller to release outside the borrow.
Hook replace_close_game_hook(Hook next, std::uint64_t stamp) {
    auto slot = CLOSE_GAME_HOOK().borrow_mut();
    slot->stamp = stamp;
    return std::exchange(slot->hook, std::move(next));
}

}  // namespace

void set_accent(Rgba colour) {
    AccentSlot& accent = ACCENT();
    std::uint64_t stamp = detail::next_stamp();
    accent.colour = colour;
    accent.stamp = stamp;
    qel_reactive::on_cleanup(qel_reactive::current_owner(), [stamp] {
        AccentSlot& slot = ACCENT();
        if (slot.stamp == stamp) slot.colour.reset();
    });
}

Rgba contrast_color(double alpha) {
    const std::optional<Rgba>& accent = ACCENT().colour;
    if (accent) {
        double luma = 0.2126 * accent->red + 0.7152 * accent->green + 0.0722 * accent->blue;
        if (luma > 0.5) return Rgba{0, 0, 0, alpha};
    }
    return Rgba{1, 1, 1, alpha};
}

double fit_font_size(std::string_view text, const qel_core::TextStyle& font, double size, double max_width) {
    double width = qel_core::measure_text(text, font, size).width;
    if (max_width >= width || width <= 0) return size;
    // fmax keeps a NaN from reaching the caller as a font size: it falls back to the floor.
    return std::fmax(size * std::fmax(max_width, 0.0) / width, 1.0);
}

std::string resolve_text(const qel_pieces::Text& text) { return qel_pieces::text_get(text); }

void on_close_game(Hook hook) {
    std::uint64_t stamp = detail::next_stamp();
    Hook previous = replace_close_game_hook(std::move(hook), stamp);
    previous.reset();
    qel_reactive::on_cleanup(qel_reactive::current_owner(), [stamp] {
        if (CLOSE_GAME_HOOK().borrow()->stamp != stamp) return;
        Hook removed = replace_close_game_hook(nullptr, 0);
        // `removed` is released after the borrow: its captures may run code of their own.
    });
}

void close_game() {
    Hook hook = CLOSE_GAME_HOOK().borrow()->hook;
    if (hook && *hook) (*hook)();
}

}  // namespace gamekit
