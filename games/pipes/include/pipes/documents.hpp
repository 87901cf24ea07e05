#pragma once
// The three stored documents: the puzzle in progress ("pipes.v1"), the settings ("pipes.settings")
// and the fewest rotations per board size ("pipes.records"). Each is one compact JSON object with
// its members in the order below; every member is required, members of other names are skipped,
// and a value out of its member's range makes the document unreadable (the game kit then sets it
// aside and the screen starts from its defaults).

#include "pipes/model.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "qel_json/codec.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pipes {

inline constexpr std::string_view kSaveKey = "pipes.v1";
inline constexpr std::string_view kSettingsKey = "pipes.settings";
inline constexpr std::string_view kRecordsKey = "pipes.records";

// The three documents; the open screen's reset hook is registered under the records' key, its save
// and pause hooks under the puzzle's.
const gamekit::Documents& documents();

// Clears the records: removes the stored ones and lets an open screen forget its own. True when the
// stored records are gone (false when the store could not be rewritten).
bool reset_records();

// The puzzle: the five fields of `Board`. Reading checks only the JSON ranges; whether the puzzle
// can be played is `Board::from_save`'s to say.
struct SaveState {
    std::uint64_t size = 0;
    std::uint64_t seed = 0;
    std::vector<std::uint8_t> tiles;
    std::vector<bool> locked;
    std::uint32_t moves = 0;

    static constexpr auto json_record() {
        return qel_json::record(
            qel_json::required("size", &SaveState::size), qel_json::required("seed", &SaveState::seed),
            qel_json::required("tiles", &SaveState::tiles), qel_json::required("locked", &SaveState::locked),
            qel_json::required("moves", &SaveState::moves));
    }
    friend bool operator==(const SaveState&, const SaveState&) = default;
};

// The game's settings: the kit's flags under "shell".
struct Settings {
    gamekit::GameSettings shell;

    static constexpr auto json_record() { return qel_json::record(qel_json::required("shell", &Settings::shell)); }
    friend bool operator==(const Settings&, const Settings&) = default;
};

// One entry per size of `SIZES`, in its order: exactly three in a document.
struct BestPerSize {
    std::array<std::optional<std::uint32_t>, SIZES.size()> values{};

    friend bool operator==(const BestPerSize&, const BestPerSize&) = default;
};

// The fewest rotations with which a puzzle of each size was solved; none until one was.
struct Records {
    BestPerSize best;

    // The entry of a board size; any size outside `SIZES` panics with "a game's size is always one
    // of SIZES".
    std::optional<std::uint32_t>& best_for(std::uint64_t size);
    const std::optional<std::uint32_t>& best_for(std::uint64_t size) const;
    // A solve of a `size` board in `moves` rotations: the entry becomes the smaller of the two, or
    // `moves` when it was empty (an equal count leaves it as it was). True when the entry changed.
    bool record(std::uint64_t size, std::uint32_t moves);

    static constexpr auto json_record() { return qel_json::record(qel_json::required("best", &Records::best)); }
    friend bool operator==(const Records&, const Records&) = default;
};

}  // namespace pipes

template <>
struct qel_json::Codec<pipes::BestPerSize> {
    static pipes::BestPerSize read(Reader& reader);
    static void write(Writer& writer, const pipes::BestPerSize& best);
};
