#include "impostor/words.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "qel_spec/assets.hpp"

namespace impostor {

namespace {

struct CategoryDocument {
    std::uint64_t id = 0;
    std::string title;
    std::vector<std::string> words;

    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("id", &CategoryDocument::id),
                                qel_json::required("title", &CategoryDocument::title),
                                qel_json::required("words", &CategoryDocument::words));
    }
};

}  // namespace

std::string_view word_list_asset(std::uint64_t language) {
    return kWordListAssets[std::min<std::uint64_t>(language, kWordListAssets.size() - 1)];
}

std::expected<std::vector<Category>, std::string> parse_word_list(std::string_view text) {
    auto parsed = qel_json::read<std::vector<Category>>(text);
    if (!parsed) return std::unexpected(parsed.error().message);
    return std::move(*parsed);
}

std::vector<Category> load_word_list(std::uint64_t language) {
    std::optional<qel_spec::AssetBytes> bytes = qel_spec::read_asset(word_list_asset(language));
    if (!bytes) return {};
    return parse_word_list(bytes->view()).value_or(std::vector<Category>{});
}

bool switch_category(std::vector<std::uint64_t>& enabled, std::uint64_t id, bool on) {
    if (on) {
        if (std::find(enabled.begin(), enabled.end(), id) == enabled.end()) enabled.push_back(id);
        return true;
    }
    bool only_this = std::all_of(enabled.begin(), enabled.end(), [id](std::uint64_t e) { return e == id; });
    if (only_this && !enabled.empty()) return false;
    std::erase(enabled, id);
    return true;
}

}  // namespace impostor

impostor::Category qel_json::Codec<impostor::Category>::read(Reader& reader) {
    impostor::CategoryDocument d = Codec<impostor::CategoryDocument>::read(reader);
    return {.id = d.id, .title = std::move(d.title), .words = std::move(d.words)};
}

void qel_json::Codec<impostor::Category>::write(Writer& writer, const impostor::Category& category) {
    Codec<impostor::CategoryDocument>::write(writer, {category.id, category.title, category.words});
}
