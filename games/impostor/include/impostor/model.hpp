#pragma once
// An Impostor match: three to ten players around one device, rounds set up from a word list by a
// seeded generator, each player holding the card to see the secret (or that they are the impostor),
// then a discussion, one agreed vote and the scores. Pure: no screen, no store.

#include <cstdint>
#include <string>
#include <vector>

namespace impostor {

// The stored value is the enumerator's number.
enum class Phase : std::uint8_t { Reveal = 0, Discussion = 1, Voting = 2, Result = 3 };

// One category of a word list, in file order.
struct Category {
    std::uint64_t id = 0;
    std::string title;
    std::vector<std::string> words;
    friend bool operator==(const Category&, const Category&) = default;
};

// The game's own settings: the wanted number of impostors (used as 1 or 2), whether impostors see
// the category, the category ids that may be drawn, and the word list's language (0 to 5).
struct Settings {
    std::uint64_t roles = 1;
    bool hint = false;
    std::vector<std::uint64_t> enabled;
    std::uint64_t language = 0;
    friend bool operator==(const Settings&, const Settings&) = default;
};

inline constexpr std::uint64_t kMinPlayers = 3;
inline constexpr std::uint64_t kMaxPlayers = 10;
// Holding this long marks the card as seen.
inline constexpr double kSeenAfter = 0.25;
// The card turns this much per second held; the face shows from half way.
inline constexpr double kRevealRate = 4.0;

struct Game {
    std::uint64_t count = kMinPlayers;
    std::uint64_t selected_players = 1;
    std::uint64_t turn = 0;
    std::vector<std::string> names;
    std::vector<std::uint32_t> scores;
    Phase phase = Phase::Reveal;
    std::vector<std::uint64_t> impostors;
    std::string word;
    std::string category;
    std::uint32_t round = 0;
    bool caught = false;
    bool seen = false;
    std::uint64_t seed = 1;
    std::string previous_word;
    // The hold in progress; never stored.
    double hold_time = 0;
    double reveal_progress = 0;
    bool holding = false;

    // A fresh match for the home screen's player count; not playable before `start_round`.
    static Game new_game(std::uint64_t home_players, std::uint64_t seed);

    // Sets up the next round; false (and nothing changed, the generator included) when no category
    // of `words` is enabled and has words.
    bool start_round(const std::vector<Category>& words, const Settings& settings);
    // The group's vote; only in Voting for a player of the match.
    bool vote(std::uint64_t player);
    // Pointer down and up (or cancelled) on the card. Refused while the round has no impostor.
    void press();
    void release();
    // One frame of the card (at most the kit's longest frame step, so a stalled frame does not
    // reveal the card at once); true exactly when the card became seen on this call.
    bool advance_hold(double dt);
    // The player in turn hands the device on; only once the card was seen and is let go.
    bool pass_device();
    void finish_discussion();
    // Resizes the match to `players` (3 to 10) and starts a new round.
    void set_player_count(std::uint64_t players, const std::vector<Category>& words, const Settings& settings);
    void cancel_hold();

    bool is_impostor(std::uint64_t player) const;
    // A round was set up: somebody holds the impostor's card.
    bool has_round() const { return !impostors.empty(); }
    // The secret shows: the card is held and turned at least half way.
    bool secret_showing() const { return holding && reveal_progress >= 0.5; }
    // After a vote: the non-impostors when the impostor was caught, else the impostors.
    std::vector<std::uint64_t> winners() const;
    // The stored form: the hold in progress cleared.
    Game snapshot() const;

    friend bool operator==(const Game&, const Game&) = default;

private:
    std::uint32_t draw();
};

// The categories that may be drawn: enabled and with words, in file order.
std::vector<const Category*> eligible_categories(const std::vector<Category>& words, const Settings& settings);

}  // namespace impostor
