// Element-id targets and keys, size texts and script documents.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel_script_protocol/de.hpp"
#include "qel_script_protocol/format.hpp"
#include "qel_script_protocol/ids.hpp"
#include "qel_script_protocol/memory.hpp"
#include "qel_script_protocol/step.hpp"

namespace {

using namespace qel_script_protocol;

Step step_of(std::string_view text) {
    auto step = deserialize(text);
    EXPECT_TRUE(step.has_value()) << text << ": " << (step ? "" : step.error());
    return step.value_or(Step::unit(Op::Undo));
}

TEST(ElementIds, CheckFamiliesShapesAndKeys) {
    const ids::Family catalog[] = {{"tile_chess", false}, {"su_cell", true}, {"qel::search", false}, {"pref", true}};
    struct Case {
        const char* id;
        const char* error;  // empty: accepted
    };
    const Case cases[] = {
        {"tile_chess", ""},
        {"tile_chess:1", "element ID tile_chess:1 has wrong static/keyed shape"},
        {"su_cell", "element ID su_cell has wrong static/keyed shape"},
        {"su_cell:", ""},
        {"nope:1", "undeclared element ID nope"},
        {"su_cell:a%2Fb", ""},
        {"su_cell:a%2fb", "element key escapes require uppercase hexadecimal"},
        {"su_cell:a%41", "unnecessary element key escape"},
        {"su_cell:a b", "noncanonical element key; use percent-encoded UTF-8"},
        {"su_cell:a:b", "noncanonical element key; use percent-encoded UTF-8"},
        {"su_cell:a%", "noncanonical element key; use percent-encoded UTF-8"},
        {"su_cell:a%4", "noncanonical element key; use percent-encoded UTF-8"},
        {"su_cell:%C3%A9", ""},
        {"su_cell:%C3", "element key is not UTF-8"},
        {"su_cell:%FF", "element key is not UTF-8"},
        {"qel::search", ""},
        {"qel::search:x", "element ID qel::search:x has wrong static/keyed shape"},
    };
    for (const Case& c : cases) {
        auto found = ids::parse_element_key(catalog, c.id);
        if (c.error[0] == '\0') {
            EXPECT_TRUE(found.has_value()) << c.id << ": " << (found ? "" : found.error());
        } else {
            ASSERT_FALSE(found.has_value()) << c.id;
            EXPECT_EQ(found.error(), c.error) << c.id;
        }
    }
    EXPECT_EQ(ids::parse_element_key(catalog, "su_cell:12").value(), 1u);
    EXPECT_EQ(ids::split(":::x").family, "::");
    EXPECT_EQ(ids::split(":::x").key, "x");
}

TEST(ElementIds, StepTargetsComeInMemberOrder) {
    using Targets = std::vector<std::string>;
    EXPECT_EQ(ids::step_targets(step_of(R"({"op": "tap", "id": "b"})")), Targets{"b"});
    EXPECT_EQ(ids::step_targets(step_of(R"({"op": "assert_frame", "id": "a", "relative_to": "c"})")),
              (Targets{"a", "c"}));
    EXPECT_EQ(ids::step_targets(step_of(R"({"op": "assert_frame", "id": "a", "relative_to": "a"})")),
              (Targets{"a", "a"}));
    EXPECT_EQ(ids::step_targets(step_of(R"({"op": "toolbar", "item": "t"})")), Targets{"t"});
    EXPECT_EQ(ids::step_targets(step_of(R"({"op": "context_menu", "id": "l", "item_id": "i"})")), (Targets{"l", "i"}));
    EXPECT_EQ(ids::step_targets(step_of(R"({"op": "menu", "item": "Quit"})")), Targets{});
    EXPECT_EQ(ids::step_targets(step_of(R"({"op": "navigate", "route": "/x"})")), Targets{});
}

TEST(MemorySizes, ParseWholeByteCountsOnly) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> bytes;
    };
    const Case cases[] = {
        {"1048576", 1048576},
        {"1MiB", 1048576},
        {"1.048576M", 1048576},
        {" \t1 mib \u00A0", 1048576},
        {"500MB", 500000000},
        {"1G", 1000000000},
        {"512MiB", 536870912},
        {"1.5KiB", 1536},
        {"1.5G", 1500000000},
        {" 2 gb ", 2000000000},
        {"0", 0},
        {"18446744073709551615", UINT64_MAX},
        {"0.001gib", {}},
        {"1.5b", {}},
        {"5.", {}},
        {".5k", {}},
        {"+5", {}},
        {"-5", {}},
        {"5 k b", {}},
        {"18446744073709551616", {}},
        {"", {}},
        {"1e3", {}},
        {"16EiB", {}},
        {"1.2.3", {}},
        {"0.5b", {}},
        {"20TiB", 21990232555520},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_memory_size(c.text), c.bytes) << '"' << c.text << '"';
}

TEST(ScriptDocuments, WriteFlowEntriesAndDocumentKeys) {
    EXPECT_EQ(format::steps_to_yaml({}), "flow: []\n");
    EXPECT_EQ(format::steps_to_yaml({step_of(R"({"op": "tap", "id": "b"})"), Step::unit(Op::WaitIdle)}),
              "flow:\n"
              "- tap:\n"
              "    id: b\n"
              "    if_present: false\n"
              "    modifiers: []\n"
              "- wait_idle: null\n");

    format::ScriptDocument document;
    document.stop = true;
    document.extra["name"] = "smoke";
    document.extra["on_failure"] = "go on";
    document.steps.push_back({step_of(R"({"op": "screenshot", "name": "home"})"), {}});
    EXPECT_EQ(format::document_to_yaml(document),
              "flow:\n"
              "- screenshot:\n"
              "    in_process: true\n"
              "    name: home\n"
              "name: smoke\n"
              "on_failure: stop\n");
    document.stop = false;
    EXPECT_EQ(format::document_to_yaml(document).find("on_failure"), std::string::npos);
}

TEST(ScriptDocuments, FlowEntriesFollowExtraKeysAndNullRules) {
    auto entry = [](std::string_view step, JsonMap extra = {}) {
        return compact_text(format::flow_entry({step_of(step), std::move(extra)}));
    };
    EXPECT_EQ(entry(R"({"op": "select", "id": "l", "index": 1})"), R"({"select":{"id":"l","index":1}})");
    EXPECT_EQ(entry(R"({"op": "tap", "id": "b"})", {{"repeat", nullptr}}),
              R"({"tap":{"id":"b","if_present":false,"modifiers":[],"repeat":null}})");
    EXPECT_EQ(entry(R"({"op": "nav_back"})", {{"native", true}}), R"({"nav_back":null})");
    for (Op op : {Op::Undo, Op::Redo, Op::WaitIdle, Op::IdCatalog, Op::IdMounted, Op::Tests, Op::AssertNotPresented}) {
        EXPECT_EQ(compact_text(format::flow_entry({Step::unit(op), {}})),
                  "{\"" + std::string(op_name(op)) + "\":null}");
    }
}

TEST(ScriptDocuments, QuoteStringsThatWouldReadAsSomethingElse) {
    Json value = {{"a", "true"},      {"b", "12"},
                  {"c", "x: y"},      {"d", "line\nbreak"},
                  {"e", ""},          {"f", "plain text"},
                  {"g", "su_cell:3"}, {"h", 2.5},
                  {"i", 1e20},        {"j", Json::array({Json::array({1, 2})})}};
    EXPECT_EQ(format::to_yaml(value),
              "a: \"true\"\n"
              "b: \"12\"\n"
              "c: \"x: y\"\n"
              "d: \"line\\nbreak\"\n"
              "e: \"\"\n"
              "f: plain text\n"
              "g: \"su_cell:3\"\n"
              "h: 2.5\n"
              "i: 1.0e20\n"
              "j:\n"
              "-\n"
              "  - 1\n"
              "  - 2\n");
}

// The YAML form and the diagnostics' quoted form share their escapes but write other control
// bytes each its own way: YAML as \xHH, the diagnostics as \0 or \u{..}.
TEST(ScriptDocuments, ControlBytesKeepTheirOwnEscapeInEachQuotedForm) {
    const std::string text("q\"\\\t\r\x00\x1b\x7f", 8);
    EXPECT_EQ(format::to_yaml(Json{{"k", text}}), "k: \"q\\\"\\\\\\t\\r\\x00\\x1B\\x7F\"\n");
    EXPECT_EQ(de::quoted_text(text), "\"q\\\"\\\\\\t\\r\\0\\u{1b}\\u{7f}\"");
}

}  // namespace
