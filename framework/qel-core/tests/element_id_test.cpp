#include "qel_core/tree/element_id.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

// A declaration of this test program, to see the macro reach the table.
QEL_DECLARE_ELEMENT_ID("qel-core-tests", "0.1", "element_id_test::probe", true);

namespace {

namespace element_id = qel_core::element_id;
using element_id::ElementIdDeclaration;
using element_id::ElementIdEntry;
using Strings = std::vector<std::string>;

ElementIdDeclaration declared(std::string_view id, std::string_view package = "qel-pieces",
                              std::string_view version = "1.0.0", bool keyed = false, std::string_view file = "",
                              std::uint32_t line = 0) {
    return ElementIdDeclaration{id, package, version, file, line, keyed};
}

TEST(ElementIdIndex, EntriesAreInByteOrderAndAgreeingDeclarationsMerge) {
    const std::vector<ElementIdDeclaration> records = {
        declared("su_cell", "game", "2.1", true, "cells.cpp", 40),
        declared("b"),
        declared("\xc3\xa9t\xc3\xa9"),  // a byte above 0x7f sorts after every ASCII id
        declared("su_cell", "game", "2.1", true, "board.cpp", 7),
        declared("a"),
        declared("ab"),
        declared("B"),
        declared("su_cell", "game", "2.1", true, "cells.cpp", 40),
        declared("su_cell", "game", "2.1", true),  // no location recorded
        declared("b"),
    };
    element_id::DeclarationIndex index = element_id::build_declaration_index(records);
    ASSERT_TRUE(index.has_value()) << index.error();

    Strings ids;
    for (const ElementIdEntry& entry : *index) ids.push_back(entry.id);
    EXPECT_EQ(ids, (Strings{"B", "a", "ab", "b", "su_cell", "\xc3\xa9t\xc3\xa9"}));
    EXPECT_EQ((*index)[4], (ElementIdEntry{"su_cell", "game", "2.1", {"board.cpp:7", "cells.cpp:40"}, true}));
    EXPECT_EQ((*index)[3], (ElementIdEntry{"b", "qel-pieces", "1.0.0", {}, false}));
}

TEST(ElementIdIndex, TheFirstConflictIsReportedEarlierDeclarationFirst) {
    struct Case {
        std::string name;
        std::vector<ElementIdDeclaration> records;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"static against keyed",
         {declared("row", "app", "1.0"), declared("row", "qel-pieces", "0.3", true)},
         "conflicting element ID declaration: row (static in app 1.0; keyed in qel-pieces 0.3)"},
        {"with locations, each description names its first",
         {declared("row", "app", "1.0", false, "b.cpp", 2), declared("row", "app", "1.0", false, "a.cpp", 9),
          declared("row", "app", "1.0", true, "z.cpp", 1)},
         "conflicting element ID declaration: row (static in app 1.0 at a.cpp:9; keyed in app 1.0 at z.cpp:1)"},
        {"only the version differs",
         {declared("x", "app", "1.0"), declared("x", "app", "1.0.1")},
         "conflicting element ID declaration: x (static in app 1.0; static in app 1.0.1)"},
        {"only the package differs",
         {declared("x", "app", "1.0"), declared("x", "app-extra", "1.0")},
         "conflicting element ID declaration: x (static in app 1.0; static in app-extra 1.0)"},
        {"the first conflict stops the build",
         {declared("x", "p", "1"), declared("y", "p", "1"), declared("y", "q", "1"), declared("x", "q", "1")},
         "conflicting element ID declaration: y (static in p 1; static in q 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        element_id::DeclarationIndex index = element_id::build_declaration_index(c.records);
        ASSERT_FALSE(index.has_value());
        EXPECT_EQ(index.error(), c.message);
    }
}

TEST(ElementIdIndex, TheProgramIndexIsBuiltOnceForEveryThread) {
    const element_id::DeclarationIndex* here = &element_id::declaration_index();
    const element_id::DeclarationIndex* there = nullptr;
    std::thread([&] { there = &element_id::declaration_index(); }).join();
    EXPECT_EQ(here, there);
    ASSERT_TRUE(here->has_value()) << here->error();
    EXPECT_NE(std::find((*here)->begin(), (*here)->end(),
                        ElementIdEntry{"element_id_test::probe", "qel-core-tests", "0.1", {}, true}),
              (*here)->end());
    EXPECT_EQ(*here, element_id::build_declaration_index(qel_core::LinkTable<element_id::DECLARATIONS>::records()));
}

TEST(ElementIdIndex, BaseIdStopsAtTheFirstSingleColon) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"su_cell:12", "su_cell"},
        {"qel::search", "qel::search"},
        {"qel::sidebar_toggle", "qel::sidebar_toggle"},
        {"qel::row:3:4", "qel::row"},
        {"a:::b", "a::"},
        {"a::", "a::"},
        {"cell:", "cell"},
        {":key", ""},
        {"", ""},
        {"home_settings", "home_settings"},
    };
    for (const auto& [id, base] : cases) EXPECT_EQ(element_id::base_id(id), base) << id;
}

}  // namespace
