#include "quindle/games.hpp"

namespace quindle {

namespace {

constexpr std::array<std::string_view, kGameCount> kGameIds = {
    "blockblast", "breakout",         "charades",  "matchthree", "mines",      "flipside",   "pipes",  "chess",
    "tictactoe",  "memory",           "samething", "moles",      "snakes",     "paintfight", "pool",   "buttonsoccer",
    "dotsboxes",  "impostor",         "minigolf",  "fruitduel",  "fruitmerge", "basketball", "sirtet", "solitaire",
    "sudoku",     "twentyfortyeight",
};

constexpr qel_core::Rgba by255(double r, double g, double b) { return {r / 255.0, g / 255.0, b / 255.0, 1.0}; }

constexpr std::array<qel_core::Rgba, kGameCount> kAccents = {
    qel_core::Rgba{0.08, 0.08, 0.18, 1.0},  // blockblast
    qel_core::Rgba{0.04, 0.04, 0.12, 1.0},  // breakout
    qel_core::Rgba{0.1, 0.07, 0.2, 1.0},    // charades
    by255(24, 19, 46),                      // matchthree
    by255(16, 20, 34),                      // mines
    by255(16, 40, 34),                      // flipside
    by255(12, 32, 43),                      // pipes
    by255(23, 42, 37),                      // chess
    by255(21, 28, 53),                      // tictactoe
    by255(21, 28, 53),                      // memory
    by255(32, 38, 55),                      // samething
    by255(21, 28, 53),                      // moles
    by255(41, 33, 57),                      // snakes
    by255(41, 33, 57),                      // paintfight
    by255(41, 33, 57),                      // pool
    by255(248, 152, 117),                   // buttonsoccer
    by255(255, 95, 87),                     // dotsboxes
    by255(57, 63, 112),                     // impostor
    by255(39, 153, 54),                     // minigolf
    by255(147, 91, 152),                    // fruitduel
    by255(196, 223, 195),                   // fruitmerge
    by255(52, 57, 63),                      // basketball
    by255(10, 10, 20),                      // sirtet
    qel_core::Rgba{0.03, 0.22, 0.14, 1.0},  // solitaire
    qel_core::Rgba{0.04, 0.04, 0.1, 1.0},   // sudoku
    by255(250, 248, 239),                   // twentyfortyeight
};

std::size_t index_of(GameKind kind) { return static_cast<std::size_t>(kind); }

}  // namespace

std::string_view id_of(GameKind kind) { return kGameIds[index_of(kind)]; }

std::string id(GameKind kind) { return std::string(id_of(kind)); }

std::optional<GameKind> from_id(std::string_view text) {
    for (std::size_t i = 0; i < kGameCount; ++i) {
        if (kGameIds[i] == text) return static_cast<GameKind>(i);
    }
    return std::nullopt;
}

std::optional<GameKind> from_route(std::string_view text) {
    std::optional<GameKind> kind = from_id(text);
    if (kind && is_party_game(*kind)) return std::nullopt;
    return kind;
}

bool is_party_game(GameKind kind) {
    switch (kind) {
        case GameKind::charades:
        case GameKind::samething:
        case GameKind::moles:
        case GameKind::snakes:
        case GameKind::paintfight:
        case GameKind::impostor:
        case GameKind::fruitduel:
        case GameKind::basketball:
            return true;
        default:
            return false;
    }
}

qel_core::Rgba game_color(GameKind kind) { return kAccents[index_of(kind)]; }

bool game_visible_for_players(GameKind kind, std::size_t players, bool filter_on) {
    if (filter_on) {
        if (players < 1 || players > 4) return false;
    } else if (is_party_game(kind) || players != 1) {
        return false;
    }
    switch (kind) {
        case GameKind::blockblast:
        case GameKind::breakout:
        case GameKind::matchthree:
        case GameKind::mines:
        case GameKind::pipes:
        case GameKind::fruitmerge:
        case GameKind::sirtet:
        case GameKind::solitaire:
        case GameKind::sudoku:
        case GameKind::twentyfortyeight:
            return players == 1;
        case GameKind::charades:
            return players >= 2;
        case GameKind::impostor:
            return players >= 3;
        case GameKind::flipside:
        case GameKind::chess:
        case GameKind::tictactoe:
        case GameKind::samething:
        case GameKind::pool:
            return players <= 2;
        default:
            return true;
    }
}

CountArgument count_argument(GameKind kind) {
    const auto value = static_cast<std::uint8_t>(kind);
    if (kind == GameKind::flipside || kind == GameKind::chess) return CountArgument::CountWhenFiltered;
    if ((value >= 8 && value <= 19) || kind == GameKind::basketball) return CountArgument::Count;
    return CountArgument::None;
}

}  // namespace quindle
