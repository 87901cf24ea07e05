#include "chess/documents.hpp"

#include <utility>

namespace chess {

namespace {

// The stored form of an end: "winner" any non-negative integer or null (left out: null).
struct StoredEnd {
    std::optional<std::uint64_t> winner;
    Reason reason = Reason::Mate;

    static constexpr auto json_record() {
        return qel_json::record(qel_json::defaulted("winner", &StoredEnd::winner),
                                qel_json::required("reason", &StoredEnd::reason));
    }
};

}  // namespace

std::string_view pace_name(Pace pace) {
    for (const auto& entry : qel_json::Enum<Pace>::values) {
        if (entry.value == pace) return entry.name;
    }
    return {};
}

std::string_view reason_name(Reason reason) {
    for (const auto& entry : qel_json::Enum<Reason>::values) {
        if (entry.value == reason) return entry.name;
    }
    return {};
}

std::expected<std::string, qel_json::Error> write_saved(const std::optional<Saved>& saved) {
    return qel_json::write(saved);
}

std::expected<std::optional<Saved>, qel_json::Error> read_saved(std::string_view text) {
    return qel_json::read<std::optional<Saved>>(text);
}

std::string write_settings(const gamekit::GameSettings& settings) {
    // Three booleans: nothing in them can fail to write.
    return qel_json::write(settings).value_or(std::string());
}

std::expected<gamekit::GameSettings, qel_json::Error> read_settings(std::string_view text) {
    return qel_json::read<gamekit::GameSettings>(text);
}

std::string write_flip(bool flip) { return flip ? "true" : "false"; }

std::expected<bool, qel_json::Error> read_flip(std::string_view text) { return qel_json::read<bool>(text); }

}  // namespace chess

namespace qel_json {

chess::Clocks Codec<chess::Clocks>::read(Reader& reader) {
    const std::size_t at = reader.value_offset();
    chess::Clocks clocks;
    reader.begin_array();
    std::size_t count = 0;
    while (reader.next_element()) {
        if (count == 2) reader.fail_at(at, "expected exactly two clock values, found more");
        clocks.seconds[count++] = reader.read_double();
    }
    if (count != 2) reader.fail_at(at, "expected exactly two clock values, found " + std::to_string(count));
    return clocks;
}

void Codec<chess::Clocks>::write(Writer& writer, const chess::Clocks& clocks) {
    writer.begin_array();
    for (double seconds : clocks.seconds) writer.number(seconds);
    writer.end_array();
}

chess::End Codec<chess::End>::read(Reader& reader) {
    chess::StoredEnd stored = Codec<chess::StoredEnd>::read(reader);
    return chess::End{stored.winner, stored.reason};
}

void Codec<chess::End>::write(Writer& writer, const chess::End& end) {
    Codec<chess::StoredEnd>::write(writer, chess::StoredEnd{end.winner, end.reason});
}

}  // namespace qel_json
