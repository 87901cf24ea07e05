#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures/link_table_fixture.hpp"
#include "qel_core/tree/link_table.hpp"

namespace {

TEST(LinkTable, RecordsFromWholeArchiveLibrariesReachTheProgramInPackageOrder) {
    std::vector<std::string> names;
    for (const auto& record : qel_core::LinkTable<FixtureTable>::records()) names.push_back(record.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a-only", "b-first", "b-second"}));

    const auto* found = qel_core::LinkTable<FixtureTable>::find(
        std::string("b-second"), [](const FixtureTable::Record& record) { return record.name; });
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, "b-second");
}

}  // namespace
