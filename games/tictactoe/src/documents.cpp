#include "tictactoe/documents.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "gamekit/documents.hpp"

namespace tictactoe {

namespace {

// An array of exactly N values in a document.
template <class T, std::size_t N>
struct Fixed {
    std::array<T, N> values{};
};

// The stored form of a match, member for member.
struct MatchDocument {
    std::uint64_t players = 0;
    std::uint64_t turn = 0;
    Fixed<std::uint32_t, 4> scores;
    Fixed<std::uint8_t, 9> cells;
    double wait = 0.0;
    std::uint32_t moves = 0;
    bool finished = false;
    Fixed<std::uint32_t, 4> round_wins;
    bool recorded = false;

    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("players", &MatchDocument::players),
                                qel_json::required("turn", &MatchDocument::turn),
                                qel_json::required("scores", &MatchDocument::scores),
                                qel_json::required("cells", &MatchDocument::cells),
                                qel_json::required("wait", &MatchDocument::wait),
                                qel_json::required("moves", &MatchDocument::moves),
                                qel_json::required("finished", &MatchDocument::finished),
                                qel_json::defaulted("round_wins", &MatchDocument::round_wins),
                                qel_json::defaulted("recorded", &MatchDocument::recorded))
            .accept_array();
    }
};

}  // namespace

}  // namespace tictactoe

template <class T, std::size_t N>
struct qel_json::Codec<tictactoe::Fixed<T, N>> {
    static tictactoe::Fixed<T, N> read(Reader& reader) {
        tictactoe::Fixed<T, N> result;
        result.values = Codec<std::array<T, N>>::read(reader);
        return result;
    }
    static void write(Writer& writer, const tictactoe::Fixed<T, N>& array) {
        writer.begin_array();
        for (const T& value : array.values) Codec<T>::write(writer, value);
        writer.end_array();
    }
};

tictactoe::Match qel_json::Codec<tictactoe::Match>::read(Reader& reader) {
    tictactoe::MatchDocument document = Codec<tictactoe::MatchDocument>::read(reader);
    tictactoe::Match match;
    match.players = document.players;
    match.turn = document.turn;
    match.scores = document.scores.values;
    match.cells = document.cells.values;
    match.wait = document.wait;
    match.moves = document.moves;
    match.finished = document.finished;
    match.round_wins = document.round_wins.values;
    match.recorded = document.recorded;
    return match;
}

void qel_json::Codec<tictactoe::Match>::write(Writer& writer, const tictactoe::Match& match) {
    tictactoe::MatchDocument document{match.players, match.turn,     {match.scores},     {match.cells}, match.wait,
                                      match.moves,   match.finished, {match.round_wins}, match.recorded};
    Codec<tictactoe::MatchDocument>::write(writer, document);
}

namespace tictactoe {

std::uint64_t players_for(std::uint64_t home_count) {
    return home_count == 0 ? 1 : std::min<std::uint64_t>(home_count, 2);
}

Opening opening_match(std::optional<Match> stored, std::uint64_t home_count) {
    Opening opening;
    if (stored && stored->is_consistent() && stored->players == players_for(home_count)) {
        opening.match = *stored;
        opening.restored = true;
    } else {
        opening.match = Match::create(home_count);
    }
    opening.match.record_round();
    return opening;
}

OpenedDocuments open_documents(std::uint64_t home_count) {
    OpenedDocuments opened;
    if (std::optional<gamekit::GameSettings> settings = gamekit::load<gamekit::GameSettings>(kSettingsKey)) {
        opened.settings = *settings;
        opened.settings_stored = true;
    } else {
        opened.settings = gamekit::default_feedback();
    }
    opened.opening = opening_match(gamekit::load<Match>(kSaveKey), home_count);
    return opened;
}

}  // namespace tictactoe
