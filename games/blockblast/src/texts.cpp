#include "blockblast/texts.hpp"

#include "blockblast/catalog_entries.hpp"

namespace blockblast {

namespace {

// Constant-initialised, so a text asked for while other statics are still being built finds it.
constinit const qel_localization::Catalog kTextCatalog{"blockblast", "en", detail::catalog_entries};

}  // namespace

const qel_localization::Catalog& catalog() { return kTextCatalog; }

LocalizedText text(std::string_view key) { return qel_localization_ui::localized(kTextCatalog, key); }

LocalizedText title() { return text(key::nav_blockblast); }

LocalizedText difficulty_name(Difficulty difficulty) {
    switch (difficulty) {
        case Difficulty::Easy:
            return text(key::bb_easy);
        case Difficulty::Hard:
            return text(key::bb_hard);
        case Difficulty::Normal:
            break;
    }
    return text(key::bb_normal);
}

LocalizedText difficulty_detail(Difficulty difficulty) {
    switch (difficulty) {
        case Difficulty::Easy:
            return text(key::bb_detail_easy);
        case Difficulty::Hard:
            return text(key::bb_detail_hard);
        case Difficulty::Normal:
            break;
    }
    return text(key::bb_detail_normal);
}

std::string name_text(std::string_view key, std::optional<std::int64_t> n) {
    // The count in plain decimal, as the score and best beside the praise are; the catalogs read it
    // as a number to choose the plural form.
    if (n) return qel_localization_ui::resolve(text(key).arg("n", std::to_string(*n)));
    return qel_localization_ui::resolve(text(key));
}

}  // namespace blockblast
