// The data files the packages ship: laid out where the program reads them, and every JSON document
// readable by the program's strict reader. Each game's own tests read its files with the game's
// reader as well (kShippedData in "<game>/shipped_assets.hpp").

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "qel_json/codec.hpp"
#include "qel_json/value.hpp"
#include "shipped.hpp"

namespace {

using namespace quindle::assets::testing;

TEST(ShippedData, EachFileIsWhereTheProgramLooksAndEachDocumentIsStrictJson) {
    for (std::string_view name : quindle::assets::kData) {
        SCOPED_TRACE(std::string(name));
        const std::optional<Bytes> bytes = read_file(kAssets / name);
        ASSERT_TRUE(bytes) << "not laid out under the assets directory";
        if (!name.ends_with(".json")) continue;
        const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        const auto document = qel_json::read<qel_json::Value>(text);
        EXPECT_TRUE(document) << document.error().message;
    }
}

}  // namespace
