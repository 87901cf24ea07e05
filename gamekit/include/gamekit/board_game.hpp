#pragma once
// The kit's complete screen for games played on one canvas board. A game supplies its description
// (`BoardGameSpec`: ids, storage keys, texts, sounds, images, background, top bar, status cells) and a
// value implementing `BoardGame` (its model and hooks); the screen does everything around the rules
// and the drawing: it restores or starts the game, shows the board (its accessible label the title,
// its value the game's description) under an optional top bar and status row, feeds touches, keys
// and frame ticks to the game, plays the sounds the game's cues name, shows the kit's standard cards
// (pause, settings, instructions, game over or won, difficulty picker; cards.hpp), each returning to
// the card it was opened from, and writes the game in progress through the kit's save hook (when the
// screen closes and when the app resigns active or terminates, never after single moves).
//
// A party game (a series of rounds among the seats at one device) asks for the party layout
// (`BoardGameSpec::party`): the status line and the player cards over the board, a line under it,
// and the party cards; it paces its own rounds and asks for the cards it wants (`take_card`).
//
// An arcade game keeps its field and its clock: the field in its own units (`arena`, fitted into the
// canvas, the pointer mapped into it) or following the canvas (`resize`, called on each new canvas
// size and never from drawing), steps of its own length (`step_length`, fed by the frames at most
// 0.1 s at a time), the board in layers that redraw apart (`BoardGameSpec::layers`), the mouse,
// drags and taps (`BoardInput::Pointer`), and cards of its own beside the standard ones (`card`,
// `game_card`), built with a `BoardScreen` handle. Drawing is size in, model in, commands out.
//
// A game with panels of its own around the board (`status_panel`, `footer_panel`) and a settings
// document with more in it than the kit's switches (`read_settings`, `store_settings`) keeps both
// on this screen; `BoardGameSpec::card_cue` sounds every change of card.
//
//   class Game final : public gamekit::board_game::BoardGame<Match, SavedMatch> { ...hooks... };
//   BoxedPiece open_screen(std::uint32_t players) {
//       return gamekit::board_game::screen(players, {.board_id = ..., .pause_id = ..., .help_done_id = ...,
//                                                    .save_key = ..., .settings_key = ..., .title = title,
//                                                    .help = help, .sounds = {...}, .accent = ...},
//                                          std::make_shared<Game>());
//   }
//
// The game's model lives in one cell borrowed for reading or for writing, never both; every step
// borrows it for one hook call and releases it before cues are played or signals written, so a
// hook that calls back into the screen is a programming error and fatal.
//
// UI thread only.

#include "gamekit/sprites.hpp"
#include "gamekit/arena.hpp"
#include "gamekit/canvas.hpp"
#include "gamekit/cards.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/game_screen.hpp"
#include "gamekit/multiplayer.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/sound.hpp"
#include "gamekit/settings.hpp"
#include "qel/borrow_cell.hpp"
#include "qel_core/tree/frame.hpp"
#include "qel_core/environment/image.hpp"
#include "qel_core/layout/layout.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_json/codec.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_pieces/modifiers.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gamekit::chrome {

// The pause button of the board-game screen: a white disc 36 across with a light blue-grey cross on
// it, centred on the canvas (on its origin while the canvas has no size).
void pause_button_glyph(qel_pieces::canvas::Painter& painter, double width, double height);

}  // namespace gamekit::chrome

namespace gamekit::board_game {

using qel_localization_ui::LocalizedText;
using qel_pieces::BoxedPiece;

// The cards of the board-game screen; the values are fixed (0 is the live board). Values from
// `kFirstGameCard` on are a game's own cards (a level-complete card, say), built by its `card` hook.
enum class BoardCard : std::uint8_t {
    None = 0,
    Paused = 1,
    Help = 2,
    Settings = 3,
    GameOver = 4,
    Won = 5,
    Difficulty = 6,
};
inline constexpr std::uint8_t kFirstGameCard = 16;
// The game's own card number `index`.
constexpr BoardCard game_card(std::uint8_t index) { return static_cast<BoardCard>(kFirstGameCard + index); }

// How the board takes pointer input.
enum class BoardInput : std::uint8_t {
    // Touch points (a mouse counts as one finger), to `pointer`.
    Touches = 0,
    // Mouse motion over the board, drags and taps, to `pointer_event`: a game steered by where the
    // mouse is, pressed or not.
    Pointer = 1,
    // Every touch point of one event at once, each with its pointer's id, to `touches`: a game that
    // several fingers (and the mouse, as one more) steer at the same time.
    Fingers = 2,
};

// One pointer event of a `BoardInput::Pointer` board, in field units (see `BoardGame::arena`).
struct BoardPointer {
    enum class Kind : std::uint8_t { Hover = 0, Drag = 1, Tap = 2 };
    Kind kind = Kind::Hover;
    // For Hover: entered, moved or left.
    qel_core::event::HoverPhase hover = qel_core::event::HoverPhase::Moved;
    // For Drag: began, changed or ended.
    qel_core::event::GesturePhase drag = qel_core::event::GesturePhase::Began;
    double x = 0;
    double y = 0;
    // For Drag: the offset from where the press began, in field units.
    double dx = 0;
    double dy = 0;
};

// The gestures a `BoardInput::Pointer` board listens to; by default all three.
struct PointerGestures {
    bool hover = true;
    bool drag = true;
    bool tap = true;
};

// What asks for the pause card.
enum class PauseCause : std::uint8_t {
    // Escape over the board.
    Key = 0,
    // The pause button.
    Button = 1,
    // The app resigns active, goes to the background or quits.
    App = 2,
};

// What the drawing of the board is handed besides the model: the canvas size, where the field lies
// on it, and the time waiting for the next fixed step.
struct BoardView {
    double width = 0;
    double height = 0;
    // The field's place on the canvas; the identity when the field is the canvas.
    arena::Fit fit{};
    // Seconds since the last fixed step (0 for a game stepped once per frame), and the same as a
    // share of one step: for drawing moving things between two steps.
    double leftover = 0;
    double alpha = 0;
};

// A sound the game asks for, by its name: one of the spec's `sounds` or a shared sound of the kit, a
// static string. Rate-limited cues (a rolling or scraping sound asked for every frame) together play
// at most once per 65 milliseconds.
struct BoardCue {
    std::string_view sound;
    double volume = 0.6;
    bool rate_limited = false;
    // A sound with its vibration, delay and volume, played in place of `sound` as the sound and
    // vibration switches say.
    std::optional<SoundEffect> effect{};
    friend bool operator==(const BoardCue&, const BoardCue&) = default;
};

// One choice setting of the game on the settings card.
struct ChoiceRow {
    LocalizedText label;
    std::vector<LocalizedText> options;
    std::uint32_t selected = 0;
    // The picker's element id, declared by the game; none leaves it without one.
    std::optional<qel_pieces::ElementId> id{};
};

// One command of the game on the pause and result cards (an undo, say): a button carrying
// "board_command:<index>".
struct Command {
    LocalizedText label;
    bool enabled = true;
};

// One level of the difficulty picker that New Game opens.
struct Level {
    LocalizedText name;
    // A dimmed line under the name (what the level changes).
    LocalizedText detail;
};

// One counter of the status row over the board.
struct StatusCell {
    LocalizedText caption;
    qel_pieces::ElementId id;
    // The cell is at least this wide (0: the row's own minimum).
    double min_width = 0;
    // A drawn cell of this size in place of the text value (a row of lives, say): the caption over a
    // canvas the game's `draw_status` paints, redrawn when the cell's `status_value` changes. The id
    // and the accessibility label go on the canvas.
    std::optional<arena::Size> drawn{};
    // The drawn canvas's accessibility label (what the picture shows); none: the caption.
    std::optional<LocalizedText> drawn_label{};
    // The picture shows the cell's `status_value` as a count (one dot a life): the value is read
    // after the label.
    bool drawn_count = false;
};

// The bar over the board.
enum class TopBar : std::uint8_t {
    // None: the pause button sits over the board (`pause_alignment`).
    None = 0,
    // The close button, the title and the pause button.
    Plain = 1,
    // The same with the title in the colour of the seat in turn (`seat_in_turn`).
    Party = 2,
};

// The ids of the standard cards' controls. The kit's own are the defaults; a game whose players or
// scripts know its own ids hands them here (`GAMEKIT_PARTY_CARD_IDS`).
struct CardIds {
    // The pause card and its buttons.
    qel_pieces::ElementId pause_card = qel_pieces::ElementId::from_static("board_pause_card");
    qel_pieces::ElementId resume = qel_pieces::ElementId::from_static("board_resume");
    qel_pieces::ElementId new_game = qel_pieces::ElementId::from_static("board_new_game");
    qel_pieces::ElementId settings = qel_pieces::ElementId::from_static("board_settings");
    qel_pieces::ElementId instructions = qel_pieces::ElementId::from_static("board_help");
    qel_pieces::ElementId quit = qel_pieces::ElementId::from_static("board_quit");
    // The settings card, its switches and Done.
    qel_pieces::ElementId settings_card = qel_pieces::ElementId::from_static("board_settings_card");
    qel_pieces::ElementId sounds = qel_pieces::ElementId::from_static("board_sounds");
    qel_pieces::ElementId vibrations = qel_pieces::ElementId::from_static("board_vibrations");
    qel_pieces::ElementId settings_done = qel_pieces::ElementId::from_static("board_settings_done");
    // The instructions card (its Done is `BoardGameSpec::help_done_id`).
    qel_pieces::ElementId help_card = qel_pieces::ElementId::from_static("board_help_card");
    // The result card: Play Again, then (party layout) New Game, else Settings and Instructions, then
    // Close Game.
    qel_pieces::ElementId result_card = qel_pieces::ElementId::from_static("board_result_card");
    qel_pieces::ElementId play_again = qel_pieces::ElementId::from_static("board_new_game");
    qel_pieces::ElementId result_new_game = qel_pieces::ElementId::from_static("board_new_game");
    qel_pieces::ElementId result_settings = qel_pieces::ElementId::from_static("board_settings");
    qel_pieces::ElementId result_help = qel_pieces::ElementId::from_static("board_help");
    qel_pieces::ElementId result_quit = qel_pieces::ElementId::from_static("board_quit");
    // The difficulty picker; each level's row carries `level` keyed by its index.
    qel_pieces::ElementId difficulty_card = qel_pieces::ElementId::from_static("board_difficulty_card");
    qel_pieces::ElementId level = qel_pieces::ElementId::from_static("board_level");
    qel_pieces::ElementId difficulty_cancel = qel_pieces::ElementId::from_static("board_difficulty_cancel");
};

// The ids of a party game's cards from its prefix ("memory" gives "memory_menu", "memory_resume",
// ...): the pause, settings and result cards share "<prefix>_menu",
// as one card place shows one at a time.
#define GAMEKIT_PARTY_CARD_IDS(prefix)                                                     \
    (::gamekit::board_game::CardIds{                                                       \
        .pause_card = ::qel_pieces::ElementId::from_static(prefix "_menu"),                \
        .resume = ::qel_pieces::ElementId::from_static(prefix "_resume"),                  \
        .new_game = ::qel_pieces::ElementId::from_static(prefix "_new_game"),              \
        .settings = ::qel_pieces::ElementId::from_static(prefix "_settings"),              \
        .instructions = ::qel_pieces::ElementId::from_static(prefix "_instructions"),      \
        .quit = ::qel_pieces::ElementId::from_static(prefix "_quit"),                      \
        .settings_card = ::qel_pieces::ElementId::from_static(prefix "_menu"),             \
        .sounds = ::qel_pieces::ElementId::from_static(prefix "_sounds"),                  \
        .vibrations = ::qel_pieces::ElementId::from_static(prefix "_vibrations"),          \
        .settings_done = ::qel_pieces::ElementId::from_static(prefix "_done"),             \
        .help_card = ::qel_pieces::ElementId::from_static(prefix "_help"),                 \
        .result_card = ::qel_pieces::ElementId::from_static(prefix "_menu"),               \
        .play_again = ::qel_pieces::ElementId::from_static(prefix "_play_again"),          \
        .result_new_game = ::qel_pieces::ElementId::from_static(prefix "_change_players"), \
        .result_quit = ::qel_pieces::ElementId::from_static(prefix "_result_quit"),        \
    })

// The ids of a game that shows the board screen's pause card only, with the game's own ids from its
// prefix, the ones `GAMEKIT_PAUSE_IDS(prefix)` gives and `GAMEKIT_DECLARE_PAUSE_IDS` declares; the
// kit's other standard cards keep the board's ids.
#define GAMEKIT_BOARD_PAUSE_IDS(prefix)                                               \
    (::gamekit::board_game::CardIds{                                                  \
        .pause_card = ::qel_pieces::ElementId::from_static(prefix "_pause_menu"),     \
        .resume = ::qel_pieces::ElementId::from_static(prefix "_resume"),             \
        .new_game = ::qel_pieces::ElementId::from_static(prefix "_new_game"),         \
        .settings = ::qel_pieces::ElementId::from_static(prefix "_settings"),         \
        .instructions = ::qel_pieces::ElementId::from_static(prefix "_instructions"), \
        .quit = ::qel_pieces::ElementId::from_static(prefix "_quit"),                 \
    })

// The ids of a game that shows the board screen's settings and instructions cards with the game's
// own ids from its prefix, the ones `GAMEKIT_DECLARE_SETTINGS_IDS` and `GAMEKIT_DECLARE_HELP_IDS`
// declare: "<prefix>_settings_card", "<prefix>_sounds", "<prefix>_vibrations", "<prefix>_done" and
// "<prefix>_help"; the kit's other standard cards keep the board's ids.
#define GAMEKIT_BOARD_SETTINGS_HELP_IDS(prefix)                                         \
    (::gamekit::board_game::CardIds{                                                    \
        .settings_card = ::qel_pieces::ElementId::from_static(prefix "_settings_card"), \
        .sounds = ::qel_pieces::ElementId::from_static(prefix "_sounds"),               \
        .vibrations = ::qel_pieces::ElementId::from_static(prefix "_vibrations"),       \
        .settings_done = ::qel_pieces::ElementId::from_static(prefix "_done"),          \
        .help_card = ::qel_pieces::ElementId::from_static(prefix "_help"),              \
    })

// Declares, with the game's own declaring helper (`DECLARE(id)`), every id of
// `GAMEKIT_PARTY_CARD_IDS(prefix)` and the help card's Done ("<prefix>_help_done"): one line in the
// game's screen source in place of one per id.
#define GAMEKIT_DECLARE_PARTY_IDS(DECLARE, prefix) \
    DECLARE(prefix "_menu");                       \
    DECLARE(prefix "_resume");                     \
    DECLARE(prefix "_new_game");                   \
    DECLARE(prefix "_settings");                   \
    DECLARE(prefix "_instructions");               \
    DECLARE(prefix "_quit");                       \
    DECLARE(prefix "_sounds");                     \
    DECLARE(prefix "_vibrations");                 \
    DECLARE(prefix "_done");                       \
    DECLARE(prefix "_help");                       \
    DECLARE(prefix "_help_done");                  \
    DECLARE(prefix "_play_again");                 \
    DECLARE(prefix "_change_players");             \
    DECLARE(prefix "_result_quit")

// Where the party layout puts the player cards.
enum class ScoreboardPlace : std::uint8_t {
    // Under the status line, centred.
    Below = 0,
    // Beside the status line, the row taking the width left.
    Beside = 1,
};

// The party layout: the top bar's title and the status line in the colour of the seat in turn
// (`seat_in_turn`), the player cards built again whenever the game's `scoreboard` value changes, an
// optional line under the board, and the party cards (cards of a series of rounds: Play Again plays
// the next round with the round wins carried, New Game starts a new series).
struct PartyLayout {
    qel_pieces::ElementId status_id{};
    qel_pieces::ElementId scoreboard_id{};
    // The line under the board (`bottom_line`); unused when the game shows none.
    qel_pieces::ElementId bottom_id{};
    ScoreboardPlace place = ScoreboardPlace::Below;
    // Between two player cards.
    double card_spacing = 6;
    // The board's accessible label; none: the title.
    std::function<LocalizedText()> board_label{};
    // The board takes clicks (the tap gesture, to `tap`) in place of touches.
    bool taps = false;
};

// The images the board draws with: the spec's images in order, then the game's extra images. An
// image that is still loading, or failed to load, is empty.
using BoardImages = std::vector<std::optional<qel_core::image::Image>>;

struct BoardGameSpec {
    // Raster assets, each loaded when the screen opens. Static strings: the screen keeps the views.
    std::vector<std::string_view> images{};
    // Declared by the game's own package.
    qel_pieces::ElementId board_id{};
    qel_pieces::ElementId pause_id{};
    qel_pieces::ElementId help_done_id{};
    // Document key of the saved game; also the key of the screen's pause and save hooks, and of its
    // reset hook unless `reset_key` names another.
    std::string save_key{};
    // The key the game's records reset notifies (`Documents::reset`), when it is not `save_key`.
    std::string reset_key{};
    // Document key of the game's `GameSettings`.
    std::string settings_key{};
    // The game's name: title of the instructions card and of the top bar, the board's accessible label.
    std::function<LocalizedText()> title{};
    // The game's rules, the paragraphs of the instructions card.
    std::function<std::vector<chrome::Paragraph>()> help{};
    // The game's own sounds, preloaded when the screen opens (the kit's shared ones always are).
    // Static strings, as `images`.
    std::vector<std::string_view> sounds{};
    // The background of the whole screen.
    Rgba accent{0, 0, 0, 1};
    TopBar top_bar = TopBar::None;
    // The counters of the status row between the top bar and the board; none shows no row.
    std::vector<StatusCell> status{};
    BoardInput input = BoardInput::Touches;
    // What a `BoardInput::Pointer` board hears: a board swiped by drags alone leaves out the rest.
    PointerGestures pointer_gestures{};
    // Drawn behind the whole screen, over the accent (a gradient, a glow): width and height are the
    // screen's.
    std::function<void(qel_pieces::canvas::Painter&, double, double)> backdrop{};
    // The board's canvases, laid over each other, the last on top (it carries the board's id, its
    // input and its accessibility). A layer below the top one redraws only when its
    // `layer_version` changes (a wall of bricks under the moving ball); the top one on every redraw.
    std::size_t layers = 1;
    // Played on every tap of the pause button, whether it pauses or not.
    std::optional<BoardCue> pause_cue{};
    // Played whenever the pause card opens over the board: by the pause button, Escape or the app.
    std::optional<BoardCue> paused_cue{};
    // Keys other than Escape reach the game's `key` while a card shows as well (a paddle nudged
    // under the pause card moves when play resumes).
    bool keys_under_cards = false;
    // A held Escape pauses or resumes once: its key repeats reach neither the pause card nor the game.
    bool escape_ignores_repeats = false;
    // Released keys other than Escape reach the game's `key` too: keys held down to steer.
    bool key_releases = false;
    // The ids of the standard cards.
    CardIds ids{};
    // The party layout in place of the status row and the standard result card.
    std::optional<PartyLayout> party{};
    // Played on every change of card, whoever makes it (a button, Escape, the app's pause, a card
    // the game asks for), before the sounds of the hook that asked for it.
    std::optional<BoardCue> card_cue{};
    // The board's accessible label outside the party layout; none: the title.
    std::function<LocalizedText()> board_label{};
};

// What a game's settings document gives the screen when it opens.
struct OpenedSettings {
    GameSettings switches;
    // The instructions were never shown: the screen opens with them.
    bool first_open = false;
};

struct BoardContext;

// A handle on the open screen, for a game's own cards and their buttons: show and close cards, start
// a new game, play cues, and borrow the model (for reading, or for writing, after which the board
// redraws). Like every hook, a card's builder and buttons run with the model released; the borrows
// here are the only way back to it.
class BoardScreen {
public:
    explicit BoardScreen(std::shared_ptr<BoardContext> context) : context_(std::move(context)) {}

    // Shows `card` alone: every card closes first, so its way back is what its buttons name
    // (`BoardCard::None` closes every card).
    void show(BoardCard card) const;
    // Opens `card` over the one showing, and returns to it.
    void open(BoardCard card) const;
    void back() const;
    // Play Again: the game's restart, as the standard cards do it.
    void new_game() const;
    void play(std::span<const BoardCue> cues) const;
    void play(BoardCue cue) const { play(std::span<const BoardCue>(&cue, 1)); }
    qel_reactive::Signal<bool> sounds() const;
    qel_reactive::Signal<bool> vibrations() const;
    // Makes the running reactive computation (a panel's text) run again whenever the board redraws.
    void track() const;
    // Stores the game's settings document now (`BoardGame::store_settings`): after the game changed
    // what it keeps there.
    void store_settings() const;
    // The card showing (`BoardCard::None`: the live board), read untracked.
    BoardCard shown() const;
    // Hands the keyboard focus back to the board (after a panel's button took it with a press).
    void focus_board() const;

    template <class Model, class Read>
    decltype(auto) read(Read&& read) const;
    template <class Model, class Change>
    void change(Change&& change) const;

private:
    std::shared_ptr<BoardContext> context_;
};

// The interface a game supplies. `Model` is the game in progress, `Save` its stored form (a
// document `gamekit::store` and `gamekit::load` can write and read). Hooks that take the model by
// non-const reference may change it; the others only look.
template <class Model, class Save>
requires qel_json::Codable<Save>
class BoardGame {
public:
    using ModelType = Model;
    using SaveDocument = Save;

    virtual ~BoardGame() = default;

    // The save form, both ways.
    virtual Save to_save(const Model& model) const = 0;
    virtual Model from_save(Save document) const = 0;
    // Whether a loaded save may be played.
    virtual bool is_valid(const Save& document) const = 0;
    // The number the screen was opened with that this game was started for (its human players): a
    // save started for another count is not restored.
    virtual std::uint32_t player_count(const Model& model) const = 0;
    // The count a game opened with `home_count` (the home screen's) is started for, when the game
    // bounds it; a save is restored only when its `player_count` is this.
    virtual std::uint32_t players_for(std::uint32_t home_count) const { return home_count; }
    virtual bool is_over(const Model& model) const = 0;
    // Over and won by the person playing: the won card shows in place of the game-over card.
    virtual bool is_won(const Model& model) const {
        (void)model;
        return false;
    }
    virtual Model new_game(std::uint32_t players, std::uint64_t seed) const = 0;
    // New Game and Play Again; a game may carry its own settings or records over from `finished`.
    virtual Model restart(const Model& finished, std::uint32_t players, std::uint64_t seed) const {
        (void)finished;
        return new_game(players, seed);
    }
    // The records were cleared from the app's settings: forget them so they are not written back.
    virtual void reset_records(Model& model) const { (void)model; }
    // The board's accessible value (its label is the title): the status or whose turn it is. By
    // default none.
    virtual LocalizedText description(const Model& model) const {
        (void)model;
        return {};
    }
    // The same resolved: a game whose description is made of resolved texts answers here.
    virtual std::string description_text(const Model& model) const {
        LocalizedText text = description(model);
        // A game that describes nothing leaves the board without a value, not with a missing key.
        return text.key.empty() ? std::string() : qel_localization_ui::resolve(text);
    }
    // The player cards the game draws on its board itself, each the player's name and the number on
    // the card, in the order drawn: heard as the kit's player cards are, read again whenever the
    // board redraws. By default none.
    virtual std::vector<multiplayer::DrawnCard> drawn_cards(const Model& model) const {
        (void)model;
        return {};
    }
    // The board of a one-layer game, in canvas units.
    virtual void draw(const Model& model, const BoardImages& images, double width, double height,
                      qel_pieces::canvas::Painter& painter) const {
        (void)model;
        (void)images;
        (void)width;
        (void)height;
        (void)painter;
    }
    // Layer `layer` of the board (0 the lowest; see `BoardGameSpec::layers`): size in, state in,
    // commands out. Nothing here may change the model or store a size: a field that follows the
    // canvas got its size through `resize` before. By default layer 0 is `draw`.
    virtual void draw_layer(const Model& model, std::size_t layer, const BoardImages& images, const BoardView& view,
                            qel_pieces::canvas::Painter& painter) const {
        if (layer == 0) draw(model, images, view.width, view.height, painter);
    }
    // The version of a lower layer's picture: the layer redraws when it changes (and when its canvas
    // changes size). The top layer redraws every time the board does.
    virtual std::uint64_t layer_version(const Model& model, std::size_t layer) const {
        (void)model;
        (void)layer;
        return 0;
    }
    // The game's field in its own units, fitted whole into the canvas and centred (`arena::contain`):
    // the kit maps pointer points into field units and hands the drawing the fit. None: the field
    // is the canvas itself, one unit a canvas unit, and `resize` hears of every new canvas size.
    virtual std::optional<arena::Size> arena(const Model& model) const {
        (void)model;
        return std::nullopt;
    }
    // The board's canvas got a size (width and height above 0), outside any drawing: a field that
    // follows the canvas adopts it here.
    virtual void resize(Model& model, double width, double height) const {
        (void)model;
        (void)width;
        (void)height;
    }
    // The game's own step in seconds: `tick` runs once per whole step the frames' time holds (at
    // most 0.1 s a frame), the rest waiting for the next frame. 0: one `tick` per frame with the
    // frame's whole time.
    virtual double step_length() const { return 0; }
    // Images that depend on the board's size (a sprite rendered for the size shown).
    virtual BoardImages extra_images(double width, double height) {
        (void)width;
        (void)height;
        return {};
    }
    // One touch point: x and y as fractions of the board's width and height.
    virtual std::vector<BoardCue> pointer(Model& model, qel_core::event::TouchPhase phase, double x, double y,
                                          double width, double height) const {
        (void)model;
        (void)phase;
        (void)x;
        (void)y;
        (void)width;
        (void)height;
        return {};
    }
    // One pointer event of a `BoardInput::Pointer` board, in field units, with the card showing (the
    // game decides what a card stops).
    virtual std::vector<BoardCue> pointer_event(Model& model, const BoardPointer& pointer, BoardCard shown) const {
        (void)model;
        (void)pointer;
        (void)shown;
        return {};
    }
    // The touch points of one event on a `BoardInput::Fingers` board, positions in field units (see
    // `arena`), taken only while no card shows and the board has a size.
    virtual std::vector<BoardCue> touches(Model& model, std::span<const qel_core::event::TouchPoint> points) const {
        (void)model;
        (void)points;
        return {};
    }
    // The mouse cursor over a `BoardInput::Pointer` board ("none" hides it), asked after every
    // pointer event.
    virtual std::string_view cursor(const Model& model) const {
        (void)model;
        return "default";
    }
    virtual std::vector<BoardCue> tick(Model& model, double dt) const = 0;
    // A key pressed (or repeated) while the board has the keyboard focus and no card shows; Escape
    // never reaches it (it pauses and resumes).
    virtual std::vector<BoardCue> key(Model& model, const qel_core::event::Key& key) const {
        (void)model;
        (void)key;
        return {};
    }
    // True while something moves or a timer runs.
    virtual bool needs_frames(const Model& model) const = 0;
    // True while the board's motion must run on under a card (an animation a card opened in the
    // middle of finishes behind it): the frames then reach `settle` in place of `tick`.
    virtual bool settles(const Model& model) const {
        (void)model;
        return false;
    }
    // A frame's time (at most 0.1 s) while a card shows and `settles` holds: the motion goes on, and
    // nothing the game raises is answered before the card closes.
    virtual void settle(Model& model, double dt) const {
        (void)model;
        (void)dt;
    }
    // The game's rows of the settings card, after the sound and vibration switches.
    virtual std::vector<ChoiceRow> settings_rows(const Model& model) const {
        (void)model;
        return {};
    }
    virtual void apply_setting(Model& model, std::size_t row, std::uint32_t option) const {
        (void)model;
        (void)row;
        (void)option;
    }
    // The game's commands: buttons of the pause card (before Close Game) and of the result card
    // (before Play Again).
    virtual std::vector<Command> commands(const Model& model) const {
        (void)model;
        return {};
    }
    // A command's button was pressed: the card closes and the board plays on.
    virtual std::vector<BoardCue> run_command(Model& model, std::size_t index) const {
        (void)model;
        (void)index;
        return {};
    }
    // The levels New Game offers on the difficulty picker; none: New Game starts at once.
    virtual std::vector<Level> levels(const Model& model) const {
        (void)model;
        return {};
    }
    // The level played (checked on the picker).
    virtual std::size_t level(const Model& model) const {
        (void)model;
        return 0;
    }
    // Sets the level of a game just restarted from the picker.
    virtual void set_level(Model& model, std::size_t level) const {
        (void)model;
        (void)level;
    }
    // The result line of the game-over and won cards.
    virtual LocalizedText outcome(const Model& model) const {
        (void)model;
        return {};
    }
    // One score per seat; the highest wins, ties share the win.
    virtual std::vector<std::uint32_t> scores(const Model& model) const {
        (void)model;
        return {};
    }
    // What the result card shows under the outcome (player cards).
    virtual std::vector<BoxedPiece> result_pieces(const Model& model, std::span<const std::size_t> winners) const {
        (void)model;
        (void)winners;
        return {};
    }
    // The card a finished game shows: by default won or game over.
    virtual BoardCard result_card(const Model& model) const {
        return is_won(model) ? BoardCard::Won : BoardCard::GameOver;
    }
    // Frame time between the end of a game and its card; 0 shows the card in the frame that ended it.
    virtual double result_delay() const { return 1.5; }
    // Played after New Game and Play Again have restarted the game.
    virtual std::vector<BoardCue> new_game_cues() const { return {}; }
    // The game's own builder for `card`, a standard one or one of its own (`game_card`); none takes
    // the kit's standard card. Built whenever the card shows.
    virtual std::optional<BoxedPiece> card(const BoardScreen& screen, BoardCard card) const {
        (void)screen;
        (void)card;
        return std::nullopt;
    }
    // The saved game the screen opens with, read from the store under `key`: by default a document
    // that reads, is valid and was started for the count the screen plays (`players_for(players)`).
    // None starts a new game.
    virtual std::optional<Model> load(std::string_view key, std::uint32_t players) const {
        std::optional<Save> saved = gamekit::load<Save>(key);
        if (!saved || !is_valid(*saved)) return std::nullopt;
        Model model = from_save(std::move(*saved));
        if (player_count(model) != players_for(players)) return std::nullopt;
        return model;
    }
    // The card the screen opens on: the instructions the first time, the pause card over a restored
    // game that goes on, the result card of a restored finished one, else none.
    virtual BoardCard opening_card(const Model& model, bool restored, bool first_open) const {
        if (first_open) return BoardCard::Help;
        if (!restored) return BoardCard::None;
        if (!is_over(model)) return BoardCard::Paused;
        return result_card(model);
    }
    // Whether the pause card opens (no card showing) for `cause`: by default always, but Escape
    // leaves a finished game alone.
    virtual bool pauses(const Model& model, PauseCause cause) const {
        return cause != PauseCause::Key || !is_over(model);
    }
    // The value of status cell `cell`, and its colour.
    virtual std::string status_value(const Model& model, std::size_t cell) const {
        (void)model;
        (void)cell;
        return {};
    }
    // A drawn status cell (`StatusCell::drawn`), `width` × `height`.
    virtual void draw_status(const Model& model, std::size_t cell, double width, double height,
                             qel_pieces::canvas::Painter& painter) const {
        (void)model;
        (void)cell;
        (void)width;
        (void)height;
        (void)painter;
    }
    virtual Rgba status_colour(const Model& model, std::size_t cell) const {
        (void)model;
        (void)cell;
        return Rgba{1, 1, 1, 1};
    }
    // The seat whose colour the party top bar's title takes; none keeps it white.
    virtual std::optional<std::size_t> seat_in_turn(const Model& model) const {
        (void)model;
        return std::nullopt;
    }
    // Where the pause button sits over the board when there is no top bar.
    virtual qel_core::layout::Alignment pause_alignment() const = 0;
    // True: every touch point reaches `pointer`; false: only those of the finger that touched first.
    virtual bool multi_touch() const = 0;
    // Runs just before every change of card: a press or drag under way ends here.
    virtual void release_press(Model& model) const { (void)model; }

    // --- the party layout (`BoardGameSpec::party`) -------------------------------------------------
    // A click on the board at (x, y) in canvas units, the canvas `width` by `height` as last drawn.
    virtual std::vector<BoardCue> tap(Model& model, double x, double y, double width, double height) const {
        (void)model;
        (void)x;
        (void)y;
        (void)width;
        (void)height;
        return {};
    }
    // The card the game asks for after its last input or tick hook (`BoardCard::None` closes every
    // card), once; after a key or a tick it opens before that hook's sounds play.
    virtual std::optional<BoardCard> take_card(Model& model) const {
        (void)model;
        return std::nullopt;
    }
    // Play Again (`series_goes_on`: the round wins carry over) and New Game (a new series), in place.
    virtual std::vector<BoardCue> next_round(Model& model, bool series_goes_on, std::uint32_t players,
                                             std::uint64_t seed) const {
        (void)series_goes_on;
        model = restart(model, players, seed);
        return {};
    }
    // The status line ("Player 2's turn").
    virtual std::string status_text(const Model& model) const {
        (void)model;
        return {};
    }
    // What the player cards show: the row is built again exactly when this value changes.
    virtual std::vector<std::uint64_t> scoreboard(const Model& model) const {
        (void)model;
        return {};
    }
    // One card per seat (`multiplayer::player_card`), for the row and the result card.
    virtual std::vector<BoxedPiece> player_cards(const Model& model) const {
        (void)model;
        return {};
    }
    // The seats leading the round, whose colour the result takes when there is one.
    virtual std::vector<std::size_t> leaders(const Model& model) const {
        (void)model;
        return {};
    }
    // The rounds each seat playing has won in the series, and each seat's name.
    virtual std::vector<std::uint32_t> round_wins(const Model& model) const {
        (void)model;
        return {};
    }
    virtual LocalizedText seat_name(const Model& model, std::size_t seat) const {
        (void)model;
        (void)seat;
        return {};
    }
    // The line under the board, while there is one.
    virtual std::optional<std::string> bottom_line(const Model& model) const {
        (void)model;
        return std::nullopt;
    }
    // Outside the party layout, the game's own panels between the top bar and the board and under
    // the board, in place of the status row (built once; a panel reading the model tracks
    // `screen.track()`). None on both: the status row's layout.
    virtual std::optional<BoxedPiece> status_panel(const BoardScreen& screen) const {
        (void)screen;
        return std::nullopt;
    }
    virtual std::optional<BoxedPiece> footer_panel(const BoardScreen& screen) const {
        (void)screen;
        return std::nullopt;
    }
    // The settings document under `key` as the screen opens: by default the kit's switches, the
    // app-wide ones while none is stored.
    virtual OpenedSettings read_settings(std::string_view key) const {
        std::optional<GameSettings> stored = gamekit::load<GameSettings>(key);
        GameSettings switches = stored ? *stored : default_feedback();
        return {.switches = switches, .first_open = !switches.instructions_shown};
    }
    // Stores the settings document under `key`, the instructions counted as shown in `switches`:
    // once the screen has opened, again whenever a switch changes and when the game asks
    // (`BoardScreen::store_settings`). By default the switches alone.
    virtual void store_settings(std::string_view key, const GameSettings& switches, const Model& model) const {
        (void)model;
        gamekit::store(key, switches);
    }
};

namespace detail {

// The model behind the screen's cell, with its type erased so the screen is compiled once.
struct ModelSlot {
    virtual ~ModelSlot() = default;
};

template <class Model>
struct TypedModel final : ModelSlot {
    explicit TypedModel(Model value) : model(std::move(value)) {}
    Model model;
};

// A game's hooks over an erased model.
class ErasedGame {
public:
    virtual ~ErasedGame() = default;
    // The save under the key, when one reads, is valid and was played with `players`.
    virtual std::unique_ptr<ModelSlot> load_usable(std::string_view key, std::uint32_t players) = 0;
    virtual void store(std::string_view key, const ModelSlot& model) = 0;
    virtual std::unique_ptr<ModelSlot> new_game(std::uint32_t players, std::uint64_t seed) = 0;
    virtual std::unique_ptr<ModelSlot> restart(const ModelSlot& finished, std::uint32_t players,
                                               std::uint64_t seed) = 0;
    virtual bool is_over(const ModelSlot& model) = 0;
    virtual bool is_won(const ModelSlot& model) = 0;
    virtual void reset_records(ModelSlot& model) = 0;
    virtual std::string description_text(const ModelSlot& model) = 0;
    virtual std::vector<multiplayer::DrawnCard> drawn_cards(const ModelSlot& model) = 0;
    virtual void draw_layer(const ModelSlot& model, std::size_t layer, const BoardImages& images, const BoardView& view,
                            qel_pieces::canvas::Painter& painter) = 0;
    virtual std::uint64_t layer_version(const ModelSlot& model, std::size_t layer) = 0;
    virtual std::optional<arena::Size> arena(const ModelSlot& model) = 0;
    virtual void resize(ModelSlot& model, double width, double height) = 0;
    virtual double step_length() = 0;
    virtual BoardImages extra_images(double width, double height) = 0;
    virtual std::vector<BoardCue> pointer(ModelSlot& model, qel_core::event::TouchPhase phase, double x, double y,
                                          double width, double height) = 0;
    virtual std::vector<BoardCue> pointer_event(ModelSlot& model, const BoardPointer& pointer, BoardCard shown) = 0;
    virtual std::vector<BoardCue> touches(ModelSlot& model, std::span<const qel_core::event::TouchPoint> points) = 0;
    virtual std::string_view cursor(const ModelSlot& model) = 0;
    virtual BoardCard result_card(const ModelSlot& model) = 0;
    virtual double result_delay() = 0;
    virtual std::vector<BoardCue> new_game_cues() = 0;
    virtual std::optional<BoxedPiece> card(const BoardScreen& screen, BoardCard card) = 0;
    virtual BoardCard opening_card(const ModelSlot& model, bool restored, bool first_open) = 0;
    virtual bool pauses(const ModelSlot& model, PauseCause cause) = 0;
    virtual void draw_status(const ModelSlot& model, std::size_t cell, double width, double height,
                             qel_pieces::canvas::Painter& painter) = 0;
    virtual std::vector<BoardCue> tick(ModelSlot& model, double dt) = 0;
    virtual std::vector<BoardCue> key(ModelSlot& model, const qel_core::event::Key& key) = 0;
    virtual bool needs_frames(const ModelSlot& model) = 0;
    virtual bool settles(const ModelSlot& model) = 0;
    virtual void settle(ModelSlot& model, double dt) = 0;
    virtual std::vector<ChoiceRow> settings_rows(const ModelSlot& model) = 0;
    virtual void apply_setting(ModelSlot& model, std::size_t row, std::uint32_t option) = 0;
    virtual std::vector<Command> commands(const ModelSlot& model) = 0;
    virtual std::vector<BoardCue> run_command(ModelSlot& model, std::size_t index) = 0;
    virtual std::vector<Level> levels(const ModelSlot& model) = 0;
    virtual std::size_t level(const ModelSlot& model) = 0;
    virtual void set_level(ModelSlot& model, std::size_t level) = 0;
    virtual LocalizedText outcome(const ModelSlot& model) = 0;
    virtual std::vector<std::uint32_t> scores(const ModelSlot& model) = 0;
    virtual std::vector<BoxedPiece> result_pieces(const ModelSlot& model, std::span<const std::size_t> winners) = 0;
    virtual std::string status_value(const ModelSlot& model, std::size_t cell) = 0;
    virtual Rgba status_colour(const ModelSlot& model, std::size_t cell) = 0;
    virtual std::optional<std::size_t> seat_in_turn(const ModelSlot& model) = 0;
    virtual qel_core::layout::Alignment pause_alignment() = 0;
    virtual bool multi_touch() = 0;
    virtual void release_press(ModelSlot& model) = 0;
    virtual std::vector<BoardCue> tap(ModelSlot& model, double x, double y, double width, double height) = 0;
    virtual std::optional<BoardCard> take_card(ModelSlot& model) = 0;
    virtual std::vector<BoardCue> next_round(ModelSlot& model, bool series_goes_on, std::uint32_t players,
                                             std::uint64_t seed) = 0;
    virtual std::string status_text(const ModelSlot& model) = 0;
    virtual std::vector<std::uint64_t> scoreboard(const ModelSlot& model) = 0;
    virtual std::vector<BoxedPiece> player_cards(const ModelSlot& model) = 0;
    virtual std::vector<std::size_t> leaders(const ModelSlot& model) = 0;
    virtual std::vector<std::uint32_t> round_wins(const ModelSlot& model) = 0;
    virtual LocalizedText seat_name(const ModelSlot& model, std::size_t seat) = 0;
    virtual std::optional<std::string> bottom_line(const ModelSlot& model) = 0;
    virtual std::optional<BoxedPiece> status_panel(const BoardScreen& screen) = 0;
    virtual std::optional<BoxedPiece> footer_panel(const BoardScreen& screen) = 0;
    virtual OpenedSettings read_settings(std::string_view key) = 0;
    virtual void store_settings(std::string_view key, const GameSettings& switches, const ModelSlot& model) = 0;
};

template <class Model, class Save>
class GameAdapter final : public ErasedGame {
public:
    explicit GameAdapter(std::shared_ptr<BoardGame<Model, Save>> game) : game_(std::move(game)) {}

    std::unique_ptr<ModelSlot> load_usable(std::string_view key, std::uint32_t players) override {
        std::optional<Model> model = game_->load(key, players);
        if (!model) return nullptr;
        return wrap(std::move(*model));
    }
    // The save form is taken now and written as JSON by the store's writer, so that a save hook run
    // within a frame (the app going to the background, the screen closing) never waits for the text
    // of a long match.
    void store(std::string_view key, const ModelSlot& model) override {
        gamekit::store_later(key, game_->to_save(of(model)));
    }
    std::unique_ptr<ModelSlot> new_game(std::uint32_t players, std::uint64_t seed) override {
        return wrap(game_->new_game(players, seed));
    }
    std::unique_ptr<ModelSlot> restart(const ModelSlot& finished, std::uint32_t players, std::uint64_t seed) override {
        return wrap(game_->restart(of(finished), players, seed));
    }
    bool is_over(const ModelSlot& model) override { return game_->is_over(of(model)); }
    bool is_won(const ModelSlot& model) override { return game_->is_won(of(model)); }
    void reset_records(ModelSlot& model) override { game_->reset_records(of(model)); }
    std::string description_text(const ModelSlot& model) override { return game_->description_text(of(model)); }
    std::vector<multiplayer::DrawnCard> drawn_cards(const ModelSlot& model) override {
        return game_->drawn_cards(of(model));
    }
    void draw_layer(const ModelSlot& model, std::size_t layer, const BoardImages& images, const BoardView& view,
                    qel_pieces::canvas::Painter& painter) override {
        game_->draw_layer(of(model), layer, images, view, painter);
    }
    std::uint64_t layer_version(const ModelSlot& model, std::size_t layer) override {
        return game_->layer_version(of(model), layer);
    }
    std::optional<arena::Size> arena(const ModelSlot& model) override { return game_->arena(of(model)); }
    void resize(ModelSlot& model, double width, double height) override { game_->resize(of(model), width, height); }
    double step_length() override { return game_->step_length(); }
    BoardImages extra_images(double width, double height) override { return game_->extra_images(width, height); }
    std::vector<BoardCue> pointer(ModelSlot& model, qel_core::event::TouchPhase phase, double x, double y, double width,
                                  double height) override {
        return game_->pointer(of(model), phase, x, y, width, height);
    }
    std::vector<BoardCue> pointer_event(ModelSlot& model, const BoardPointer& pointer, BoardCard shown) override {
        return game_->pointer_event(of(model), pointer, shown);
    }
    std::vector<BoardCue> touches(ModelSlot& model, std::span<const qel_core::event::TouchPoint> points) override {
        return game_->touches(of(model), points);
    }
    std::string_view cursor(const ModelSlot& model) override { return game_->cursor(of(model)); }
    BoardCard result_card(const ModelSlot& model) override { return game_->result_card(of(model)); }
    double result_delay() override { return game_->result_delay(); }
    std::vector<BoardCue> new_game_cues() override { return game_->new_game_cues(); }
    std::optional<BoxedPiece> card(const BoardScreen& screen, BoardCard card) override {
        return game_->card(screen, card);
    }
    BoardCard opening_card(const ModelSlot& model, bool restored, bool first_open) override {
        return game_->opening_card(of(model), restored, first_open);
    }
    bool pauses(const ModelSlot& model, PauseCause cause) override { return game_->pauses(of(model), cause); }
    void draw_status(const ModelSlot& model, std::size_t cell, double width, double height,
                     qel_pieces::canvas::Painter& painter) override {
        game_->draw_status(of(model), cell, width, height, painter);
    }
    std::vector<BoardCue> tick(ModelSlot& model, double dt) override { return game_->tick(of(model), dt); }
    std::vector<BoardCue> key(ModelSlot& model, const qel_core::event::Key& key) override {
        return game_->key(of(model), key);
    }
    bool needs_frames(const ModelSlot& model) override { return game_->needs_frames(of(model)); }
    bool settles(const ModelSlot& model) override { return game_->settles(of(model)); }
    void settle(ModelSlot& model, double dt) override { game_->settle(of(model), dt); }
    std::vector<ChoiceRow> settings_rows(const ModelSlot& model) override { return game_->settings_rows(of(model)); }
    void apply_setting(ModelSlot& model, std::size_t row, std::uint32_t option) override {
        game_->apply_setting(of(model), row, option);
    }
    std::vector<Command> commands(const ModelSlot& model) override { return game_->commands(of(model)); }
    std::vector<BoardCue> run_command(ModelSlot& model, std::size_t index) override {
        return game_->run_command(of(model), index);
    }
    std::vector<Level> levels(const ModelSlot& model) override { return game_->levels(of(model)); }
    std::size_t level(const ModelSlot& model) override { return game_->level(of(model)); }
    void set_level(ModelSlot& model, std::size_t level) override { game_->set_level(of(model), level); }
    LocalizedText outcome(const ModelSlot& model) override { return game_->outcome(of(model)); }
    std::vector<std::uint32_t> scores(const ModelSlot& model) override { return game_->scores(of(model)); }
    std::vector<BoxedPiece> result_pieces(const ModelSlot& model, std::span<const std::size_t> winners) override {
        return game_->result_pieces(of(model), winners);
    }
    std::string status_value(const ModelSlot& model, std::size_t cell) override {
        return game_->status_value(of(model), cell);
    }
    Rgba status_colour(const ModelSlot& model, std::size_t cell) override {
        return game_->status_colour(of(model), cell);
    }
    std::optional<std::size_t> seat_in_turn(const ModelSlot& model) override { return game_->seat_in_turn(of(model)); }
    qel_core::layout::Alignment pause_alignment() override { return game_->pause_alignment(); }
    bool multi_touch() override { return game_->multi_touch(); }
    void release_press(ModelSlot& model) override { game_->release_press(of(model)); }
    std::vector<BoardCue> tap(ModelSlot& model, double x, double y, double width, double height) override {
        return game_->tap(of(model), x, y, width, height);
    }
    std::optional<BoardCard> take_card(ModelSlot& model) override { return game_->take_card(of(model)); }
    std::vector<BoardCue> next_round(ModelSlot& model, bool series_goes_on, std::uint32_t players,
                                     std::uint64_t seed) override {
        return game_->next_round(of(model), series_goes_on, players, seed);
    }
    std::string status_text(const ModelSlot& model) override { return game_->status_text(of(model)); }
    std::vector<std::uint64_t> scoreboard(const ModelSlot& model) override { return game_->scoreboard(of(model)); }
    std::vector<BoxedPiece> player_cards(const ModelSlot& model) override { return game_->player_cards(of(model)); }
    std::vector<std::size_t> leaders(const ModelSlot& model) override { return game_->leaders(of(model)); }
    std::vector<std::uint32_t> round_wins(const ModelSlot& model) override { return game_->round_wins(of(model)); }
    LocalizedText seat_name(const ModelSlot& model, std::size_t seat) override {
        return game_->seat_name(of(model), seat);
    }
    std::optional<std::string> bottom_line(const ModelSlot& model) override { return game_->bottom_line(of(model)); }
    std::optional<BoxedPiece> status_panel(const BoardScreen& screen) override { return game_->status_panel(screen); }
    std::optional<BoxedPiece> footer_panel(const BoardScreen& screen) override { return game_->footer_panel(screen); }
    OpenedSettings read_settings(std::string_view key) override { return game_->read_settings(key); }
    void store_settings(std::string_view key, const GameSettings& switches, const ModelSlot& model) override {
        game_->store_settings(key, switches, of(model));
    }

    static Model& of(ModelSlot& slot) { return static_cast<TypedModel<Model>&>(slot).model; }
    static const Model& of(const ModelSlot& slot) { return static_cast<const TypedModel<Model>&>(slot).model; }

private:
    static std::unique_ptr<ModelSlot> wrap(Model model) {
        return std::make_unique<TypedModel<Model>>(std::move(model));
    }

    std::shared_ptr<BoardGame<Model, Save>> game_;
};

}  // namespace detail

// The mutable part of an open screen.
struct GameState {
    std::unique_ptr<detail::ModelSlot> model;
    // The board canvas's size as its last size change told it; 0 before. Never written by drawing.
    double width = 0;
    double height = 0;
    // The frames' time not yet stepped.
    arena::FixedStep clock;
    // The pointer id of the touch that began tracking, while one is tracked.
    std::optional<std::uint64_t> tracked_pointer;
    // Frame time counted since the game ended.
    double game_over_delay = 0;
    // Monotonic time before which rate-limited cues are dropped.
    double cue_limiter = 0;
};

// The state of one open screen, shared by its pieces, callbacks and hooks.
struct BoardContext {
    BoardGameSpec spec;
    // One per spec image, in order.
    std::vector<sprites::ImageSignal> images;
    // The card showing and the way back from it.
    screen::CardStack<BoardCard> cards;
    // The board's keyboard focus: it holds it whenever no card shows.
    qel_reactive::Signal<bool> board_focus{true};
    // Notified whenever the board must be drawn again.
    qel_reactive::Trigger redraw;
    // Notified after touch input, so that the frame condition is evaluated again.
    qel_reactive::Trigger animate;
    qel_reactive::Signal<bool> sounds;
    qel_reactive::Signal<bool> vibrations;
    // The mouse cursor over a `BoardInput::Pointer` board.
    qel_reactive::Signal<std::string> cursor{std::string("default")};
    std::shared_ptr<detail::ErasedGame> game;
    // Lent for reading (any number of readers) or for writing (one writer, no readers). A conflicting
    // borrow means a hook called back into the screen: fatal.
    qel::BorrowCell<GameState> state{"gamekit: the board game's state is already borrowed"};
    // The player count the screen opened with.
    std::uint32_t players = 0;
};

namespace detail {
BoxedPiece open_screen(std::uint32_t players, BoardGameSpec spec, std::shared_ptr<ErasedGame> game);
}  // namespace detail

// Opens the screen under the current owner scope (which it lives as long as) and returns its root
// piece: restores the saved game when one is usable, else starts a new one from the seed.
template <class Game>
requires std::derived_from<Game, BoardGame<typename Game::ModelType, typename Game::SaveDocument>> BoxedPiece
screen(std::uint32_t players, BoardGameSpec spec, std::shared_ptr<Game> game) {
    using Model = typename Game::ModelType;
    using Save = typename Game::SaveDocument;
    std::shared_ptr<BoardGame<Model, Save>> hooks = std::move(game);
    return detail::open_screen(players, std::move(spec),
                               std::make_shared<detail::GameAdapter<Model, Save>>(std::move(hooks)));
}

template <class Model, class Read>
decltype(auto) BoardScreen::read(Read&& read) const {
    auto reading = context_->state.borrow();
    return std::forward<Read>(read)(static_cast<const detail::TypedModel<Model>&>(*reading->model).model);
}

void redraw_board(BoardContext& context);

template <class Model, class Change>
void BoardScreen::change(Change&& change) const {
    {
        auto writing = context_->state.borrow_mut();
        std::forward<Change>(change)(static_cast<detail::TypedModel<Model>&>(*writing->model).model);
    }
    redraw_board(*context_);
}

// Ends the tracked pointer (the game's press ends with it), then opens `card` over the one showing
// (`BoardCard::None` closes every card) and redraws.
void open_card(BoardContext& context, BoardCard card);
// The same, returning to the card the one showing was opened from.
void back(BoardContext& context);
// The same, showing `card` alone (`CardStack::show`).
void show_card(BoardContext& context, BoardCard card);

// Plays each cue's sound at its volume, when sounds are on; rate-limited cues together play at most
// once per 65 milliseconds.
void play_cues(BoardContext& context, std::span<const BoardCue> cues);

// Replaces the monotonic clock (in seconds) that spaces rate-limited cues on this thread, so tests
// can hold time still or move it; an empty function restores the real clock.
void set_cue_clock(std::function<double()> clock);

// The board's touch input: ignored while a card shows.
void pointer_input(BoardContext& context, std::span<const qel_core::event::TouchPoint> points);

// A click on the board (the party layout's `taps`): ignored while a card shows.
void tap_input(BoardContext& context, double x, double y);

// The board's keys: Escape shows the pause card over a running game and closes it again (a repeat of
// it too, unless `escape_ignores_repeats`); any other key reaches the game while no card shows. In
// the party layout Escape too reaches the game, which pauses by asking for the pause card; Escape on
// the pause card closes it. Released keys are ignored unless the game asks for them (`key_releases`).
void key_input(BoardContext& context, const qel_core::event::Key& key);

// The frame callback: steps the game by the frame's delta (at most 0.1 seconds) and shows the
// game-over card once 1.5 seconds of frame time have passed after the game ended. Answers true to
// stop.
bool frame_tick(BoardContext& context, const qel_core::frame::FrameTick& frame);

// No card shows and the game is over or wants frames, or a card shows over a game that `settles`.
// Tracks the card and `animate`.
bool needs_frames(BoardContext& context);

}  // namespace gamekit::board_game
