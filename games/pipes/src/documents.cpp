#include "pipes/documents.hpp"

#include <algorithm>

#include "qel/panic.hpp"

namespace pipes {

const gamekit::Documents& documents() {
    static const gamekit::Documents game =
        gamekit::Documents::of("pipes", {.save = "v1", .records = "records", .reset = "records"});
    return game;
}

bool reset_records() { return documents().reset_records().cleared; }

namespace {

std::size_t checked_index(std::uint64_t size) {
    std::optional<std::size_t> index = size_index(size);
    if (!index) qel::panic("a game's size is always one of SIZES");
    return *index;
}

}  // namespace

std::optional<std::uint32_t>& Records::best_for(std::uint64_t size) { return best.values[checked_index(size)]; }

const std::optional<std::uint32_t>& Records::best_for(std::uint64_t size) const {
    return best.values[checked_index(size)];
}

bool Records::record(std::uint64_t size, std::uint32_t moves) {
    std::optional<std::uint32_t>& entry = best_for(size);
    if (entry && *entry <= moves) return false;
    entry = moves;
    return true;
}

}  // namespace pipes

pipes::BestPerSize qel_json::Codec<pipes::BestPerSize>::read(Reader& reader) {
    pipes::BestPerSize result;
    qel_json::read_exactly(reader, result.values.size(), [&](std::size_t i) {
        result.values[i] = Codec<std::optional<std::uint32_t>>::read(reader);
    });
    return result;
}

void qel_json::Codec<pipes::BestPerSize>::write(Writer& writer, const pipes::BestPerSize& best) {
    writer.begin_array();
    for (const auto& value : best.values) Codec<std::optional<std::uint32_t>>::write(writer, value);
    writer.end_array();
}
