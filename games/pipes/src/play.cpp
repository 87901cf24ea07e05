#include "pipes/play.hpp"

#include <algorithm>
#include <cmath>

namespace pipes {

Play Play::begin(Board board) {
    Play play;
    play.flood = board.flood();
    play.board = std::move(board);
    return play;
}

TileAction Play::act_on_tile(std::uint64_t tile, bool lock, Records& records) {
    if (solved()) return TileAction::Ignored;
    if (lock) {
        // A lock never changes the flood.
        return board.toggle_lock(tile) ? TileAction::LockChanged : TileAction::Ignored;
    }
    const std::uint8_t previous = tile < board.tiles.size() ? board.tiles[tile] : 0;
    if (!board.rotate(tile)) return TileAction::Refused;
    turn = TurnAnimation{.tile = tile, .previous = previous, .elapsed = 0.0};
    refresh_flood();
    if (!solved()) return TileAction::Turned;
    solved_time = 0.0;
    records.record(board.size, board.moves);
    return TileAction::Solved;
}

StepResult Play::step(double dt) {
    StepResult result;
    if (turn) {
        turn->elapsed += dt;
        if (turn->elapsed >= kTurnSeconds) turn.reset();
        result.redraw = true;
    }
    if (solved()) {
        solved_time += dt;
        result.redraw = true;
        result.show_result = solved_time > kResultDelay;
    }
    return result;
}

Geometry Geometry::of(double width, double height, std::uint64_t size) {
    Geometry geometry;
    // fmin takes the other side when one is not a number.
    const double shorter = std::fmin(width, height);
    geometry.side = std::clamp(shorter - 16.0, 0.0, 560.0);
    if (std::isnan(geometry.side)) geometry.side = 0;
    geometry.left = (width - geometry.side) * 0.5;
    geometry.top = (height - geometry.side) * 0.5;
    geometry.cell = size == 0 ? 0.0 : geometry.side / static_cast<double>(size);
    return geometry;
}

std::optional<std::uint64_t> hit_tile(double width, double height, std::uint64_t size, double x, double y) {
    const Geometry g = Geometry::of(width, height, size);
    if (!(x >= g.left) || !(y >= g.top)) return std::nullopt;
    if (!(g.cell > 0)) return std::nullopt;
    const double extent = static_cast<double>(size) * g.cell;
    if (x >= g.left + extent || y >= g.top + extent) return std::nullopt;
    const auto column = std::min<std::uint64_t>(static_cast<std::uint64_t>((x - g.left) / g.cell), size - 1);
    const auto row = std::min<std::uint64_t>(static_cast<std::uint64_t>((y - g.top) / g.cell), size - 1);
    return size * row + column;
}

KeyCommand key_command(const qel_spec::Key& key) {
    using Tag = qel_spec::Key::Tag;
    switch (key.tag) {
        case Tag::Character:
            switch (key.character) {
                case U' ':
                    return KeyCommand::Turn;
                case U'L':
                case U'l':
                    return KeyCommand::Lock;
                case U'P':
                case U'p':
                    return KeyCommand::Pause;
                default:
                    return KeyCommand::None;
            }
        case Tag::Enter:
            return KeyCommand::Turn;
        case Tag::Escape:
            return KeyCommand::Pause;
        case Tag::ArrowLeft:
            return KeyCommand::Left;
        case Tag::ArrowRight:
            return KeyCommand::Right;
        case Tag::ArrowUp:
            return KeyCommand::Up;
        case Tag::ArrowDown:
            return KeyCommand::Down;
        default:
            return KeyCommand::None;
    }
}

std::uint64_t move_selection(std::uint64_t s, std::uint64_t n, KeyCommand arrow) {
    const std::uint64_t total = n * n;
    if (total == 0) return s;
    switch (arrow) {
        case KeyCommand::Left:
            return s - s % n + (s % n + n - 1) % n;
        case KeyCommand::Right:
            return s % n + 1 == n ? s - s % n : s + 1;
        case KeyCommand::Up:
            return (total + s - n) % total;
        case KeyCommand::Down:
            return (s + n) % total;
        default:
            return s;
    }
}

KeyResult on_key(Play& play, Overlay overlay, const qel_spec::Key& key, Records& records) {
    using Kind = KeyResult::Kind;
    if (overlay == Overlay::Paused && key.tag == qel_spec::Key::Tag::Escape) return {Kind::Resume};
    if (overlay != Overlay::None) return {};
    const KeyCommand command = key_command(key);
    switch (command) {
        case KeyCommand::None:
            return {};
        case KeyCommand::Pause:
            return {Kind::Pause, TileAction::Ignored, true};
        case KeyCommand::Turn:
        case KeyCommand::Lock:
            return {Kind::Acted, play.act_on_tile(play.selection, command == KeyCommand::Lock, records), true};
        case KeyCommand::Left:
        case KeyCommand::Right:
        case KeyCommand::Up:
        case KeyCommand::Down:
            play.selection = move_selection(play.selection, play.board.size, command);
            return {Kind::Moved, TileAction::Ignored, true};
    }
    return {};
}

std::optional<TileAction> on_board_tap(Play& play, Overlay overlay, double width, double height, double x, double y,
                                       bool lock_mode, Records& records) {
    if (overlay != Overlay::None || play.solved()) return std::nullopt;
    std::optional<std::uint64_t> tile = hit_tile(width, height, play.board.size, x, y);
    if (!tile) return std::nullopt;
    play.selection = *tile;
    return play.act_on_tile(*tile, lock_mode, records);
}

}  // namespace pipes
