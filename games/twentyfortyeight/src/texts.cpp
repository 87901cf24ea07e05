#include "twentyfortyeight/texts.hpp"

#include <string>

#include "twentyfortyeight/catalog_entries.hpp"

namespace twentyfortyeight {

namespace {

// Constant-initialised, so a text asked for while other statics are still being built finds it.
constinit const qel_localization::Catalog kTextCatalog{"twentyfortyeight", "en", detail::catalog_entries};

}  // namespace

const qel_localization::Catalog& catalog() { return kTextCatalog; }

LocalizedText text(std::string_view key) { return qel_localization_ui::localized(kTextCatalog, key); }

LocalizedText title() { return text(key::nav_2048); }

LocalizedText difficulty_name(Difficulty difficulty) {
    switch (difficulty) {
        case Difficulty::Easy:
            return text(key::tf_easy);
        case Difficulty::Hard:
            return text(key::tf_hard);
        case Difficulty::Normal:
            break;
    }
    return text(key::tf_normal);
}

LocalizedText difficulty_detail(Difficulty difficulty) {
    switch (difficulty) {
        case Difficulty::Easy:
            return text(key::tf_detail_easy);
        case Difficulty::Hard:
            return text(key::tf_detail_hard);
        case Difficulty::Normal:
            break;
    }
    return text(key::tf_detail_normal);
}

// Plain decimal, as the score and best over the board and the tiles are.
LocalizedText undo_label(std::int32_t undos_left) { return text(key::tf_undo).arg("n", std::to_string(undos_left)); }

}  // namespace twentyfortyeight
