#include "mines/documents.hpp"

namespace mines {

const gamekit::Documents& documents() {
    static const gamekit::Documents game =
        gamekit::Documents::of("mines", {.save = "v1", .records = "records", .reset = "records"});
    return game;
}

bool reset_records() { return documents().reset_records().cleared; }

}  // namespace mines
