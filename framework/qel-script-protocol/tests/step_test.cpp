// The step envelope, the field rules and the written form, as a driver meets them.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "qel_script_protocol/de.hpp"
#include "qel_script_protocol/step.hpp"

namespace {

using namespace qel_script_protocol;

Json parse_json(std::string_view text) {
    de::TextReader reader(text);
    Json value = reader.read_value();
    reader.finish();
    return value;
}

// The content path (no position) of a step written as JSON text.
std::string content_error(std::string_view text) {
    auto step = deserialize_content(parse_json(text));
    return step ? std::string("decoded") : step.error();
}

struct ErrorCase {
    const char* name;
    const char* step;
    const char* message;
};

TEST(StepDecoding, RefusesMalformedStepsWithTheProtocolsTexts) {
    const std::string all_ops = [] {
        std::string text;
        for (std::size_t i = 0; i < kOpCount; ++i)
            text += (i ? ", `" : "`") + std::string(op_name(static_cast<Op>(i))) + "`";
        return text;
    }();
    const ErrorCase cases[] = {
        {"op names are case-sensitive", R"({"op": "Tap"})", ""},
        {"an index is no op", R"({"op": 7})", "invalid type: integer `7`, expected variant identifier"},
        {"unit in array form takes nothing", R"(["undo", "x"])", "invalid length 1, expected 0 elements in sequence"},
        {"empty array", "[]", "missing field `op`"},
        {"empty object", "{}", "missing field `op`"},
        {"bare string", R"("tap")", "invalid type: string \"tap\", expected internally tagged enum Step"},
        {"unknown member is no field", R"({"op": "tap", "ID": "b", "colour": 1})", "missing field `id`"},
        {"null for a defaulted flag", R"({"op": "tap", "id": "b", "if_present": null})",
         "invalid type: null, expected a boolean"},
        {"pan array too short", R"(["pan", "p"])",
         "invalid length 1, expected struct variant Step::Pan with 3 elements"},
        {"submit array too long", R"(["submit", "a", "b"])", "invalid length 2, expected 1 element in sequence"},
        {"fractional whole number", R"({"op": "tap", "id": "b", "repeat": 3.0})",
         "invalid type: floating point `3.0`, expected u32"},
        {"exponent whole number", R"({"op": "tap", "id": "b", "repeat": 1e3})",
         "invalid type: floating point `1000.0`, expected u32"},
        {"negative u32", R"({"op": "tap", "id": "b", "repeat": -1})", "invalid value: integer `-1`, expected u32"},
        {"u32 too large", R"({"op": "tap", "id": "b", "repeat": 4294967296})",
         "invalid value: integer `4294967296`, expected u32"},
        {"usize as string", R"({"op": "activate", "id": "l", "index": "2"})",
         "invalid type: string \"2\", expected usize"},
        {"u8 too large", R"({"op": "sample_pixel", "id": "c", "x": 1, "y": 1, "color": "#fff", "tolerance": 256})",
         "invalid value: integer `256`, expected u8"},
        {"point too short", R"({"op": "tap", "id": "b", "at": [1]})",
         "invalid length 1, expected an array of length 2"},
        {"point too long", R"({"op": "tap", "id": "b", "at": [1, 2, 3]})",
         "invalid length 3, expected 2 elements in sequence"},
        {"point as object", R"({"op": "tap", "id": "b", "at": {"x": 1, "y": 2}})",
         "invalid type: map, expected an array of length 2"},
        {"point coordinate as string", R"({"op": "tap", "id": "b", "at": [1, "2"]})",
         "invalid type: string \"2\", expected f64"},
        {"modifiers as one string", R"({"op": "tap", "id": "b", "modifiers": "shift"})",
         "invalid type: string \"shift\", expected a sequence"},
        {"modifier list element", R"({"op": "tap", "id": "b", "modifiers": ["shift", 2]})",
         "invalid type: integer `2`, expected a string"},
        {"dialog mode spelt with a capital", R"({"op": "dialog_mode", "mode": "Native"})",
         "unknown variant `Native`, expected `native` or `scripted`"},
        {"dialog mode as number", R"({"op": "dialog_mode", "mode": 1})",
         "invalid type: integer `1`, expected string or map"},
        {"dialog mode as empty object", R"({"op": "dialog_mode", "mode": {}})",
         "invalid value: map, expected map with a single key"},
        {"dialog mode unit carrying a value", R"({"op": "dialog_mode", "mode": {"native": 1}})",
         "invalid type: integer `1`, expected unit"},
        {"shot policy", R"({"op": "run_tests", "shots": "sometimes"})",
         "unknown variant `sometimes`, expected one of `never`, `on-failure`, `always`"},
        {"args as array", R"({"op": "input", "id": "f", "args": [1]})", "invalid type: sequence, expected a map"},
        {"assert_value needs its value", R"({"op": "assert_value", "id": "v"})", "missing field `value`"},
        {"wait_for without id", R"({"op": "wait_for"})", "missing field `id`"},
        {"wait_for array empty", R"(["wait_for"])",
         "invalid length 0, expected struct variant Step::WaitFor with 2 elements"},
        {"wait_for array too long", R"(["wait_for", "b", 2, 3])", "invalid length 3, expected 2 elements in sequence"},
        {"timeout as flag", R"({"op": "wait_for", "id": "b", "timeout_secs": true})",
         "invalid type: boolean `true`, expected f64"},
        {"memory_watch array empty", R"(["memory_watch"])",
         "invalid length 0, expected struct variant Step::MemoryWatch with 1 element"},
        {"negative interval", R"({"op": "memory_watch", "interval_ms": -5})",
         "invalid value: integer `-5`, expected u64"},
        {"memory_usage array too long", R"(["memory_usage", "1G", 2])",
         "invalid length 2, expected 1 element in sequence"},
        {"size text with no unit", R"({"op": "memory_usage", "fail_if_above": "1 bushel"})",
         "memory size must be a non-negative whole byte count within u64, e.g. 500MB, 1G, or 512MiB"},
        {"size as float", R"({"op": "memory_usage", "fail_if_above": 1.5})",
         "data did not match any variant of untagged enum Input"},
        {"size as flag", R"({"op": "memory_usage", "fail_if_above": true})",
         "data did not match any variant of untagged enum Input"},
        {"integer beyond 64 bits is fractional", R"({"op": "memory_usage", "fail_if_above": 18446744073709551616})",
         "data did not match any variant of untagged enum Input"},
        {"drag names its first missing field", R"({"op": "drag", "id": "c"})", "missing field `from`"},
    };
    for (const ErrorCase& c : cases) {
        std::string expected = c.message;
        if (expected.empty()) expected = "unknown variant `Tap`, expected one of " + all_ops;
        EXPECT_EQ(content_error(c.step), expected) << c.name;
    }
}

TEST(StepDecoding, RepeatedMembersFollowTheirRules) {
    // The tag and every field may come once; a member that is no field may repeat.
    EXPECT_EQ(deserialize(R"({"op": "tap", "op": "tap"})").error(), "duplicate field `op` at line 1 column 18");
    EXPECT_EQ(deserialize(R"({"op": "tap", "id": "b", "id": "b"})").error(),
              "duplicate field `id` at line 1 column 35");
    EXPECT_EQ(deserialize(R"({"op": "memory_usage", "fail_if_above": 1, "fail_if_above": 2})").error(),
              "duplicate field `fail_if_above` at line 1 column 62");
    EXPECT_TRUE(deserialize(R"({"op": "tap", "id": "b", "colour": 1, "colour": 2})").has_value());
    // In an argument map the later value wins.
    auto input = deserialize(R"({"op": "input", "id": "f", "args": {"n": 1, "n": 2}})");
    ASSERT_TRUE(input.has_value());
    EXPECT_EQ(input->as<Input>()->args->at("n"), 2);
}

TEST(StepDecoding, DecodesObjectAndArrayFormsAlike) {
    struct Same {
        const char* a;
        const char* b;
    };
    const Same cases[] = {
        {R"({"id": "b", "op": "tap"})", R"({"op": "tap", "id": "b"})"},
        {R"(["tap", "b", true])", R"({"op": "tap", "id": "b", "if_present": true})"},
        {R"({"op": "undo", "id": "x"})", R"(["undo"])"},
        {R"(["wait_for", "ok"])", R"({"op": "wait_for", "id": "ok", "timeout_secs": null})"},
        {R"(["expand", "t", "r"])", R"({"op": "expand", "id": "t", "row": "r", "expanded": true})"},
        {R"({"op": "dialog_mode", "mode": {"scripted": null}})", R"({"op": "dialog_mode", "mode": "scripted"})"},
        {R"({"op": "set_value", "id": "s", "value": 3})", R"({"op": "set_value", "id": "s", "value": 3.0})"},
        {R"({"op": "memory_usage", "fail_if_above": "1KiB"})", R"({"op": "memory_usage", "fail_if_above": 1024})"},
        {R"(["memory_usage"])", R"({"op": "memory_usage", "fail_if_above": null})"},
    };
    for (const Same& c : cases) {
        auto a = deserialize(c.a);
        auto b = deserialize(c.b);
        ASSERT_TRUE(a.has_value()) << c.a << ": " << a.error();
        ASSERT_TRUE(b.has_value()) << c.b << ": " << b.error();
        EXPECT_EQ(*a, *b) << c.a;
    }
    EXPECT_EQ(deserialize(R"({"op": "select", "id": "l", "index": -1})")->as<Select>()->index, -1);
    EXPECT_EQ(deserialize(R"({"op": "run_tests"})")->as<RunTests>()->shots, ShotPolicy::OnFailure);
    EXPECT_TRUE(deserialize(R"({"op": "screenshot", "name": "s"})")->as<Screenshot>()->in_process);
    EXPECT_EQ(deserialize(R"(["swipe_row", "l", 2])")->as<SwipeRow>()->action, 0u);
    EXPECT_TRUE(deserialize(R"({"op": "menu"})").has_value());
    EXPECT_EQ(deserialize(R"({"op": "tap", "id": "b", "at": [10, 20.5]})")->as<Tap>()->at, (Point{10, 20.5}));
}

TEST(StepDecoding, ErrorsFromTextCarryTheirPosition) {
    struct Placed {
        const char* step;
        const char* error;
    };
    const Placed cases[] = {
        // Errors in the op are placed just after it, errors in the body after the whole step.
        {R"({"op": 7, "id": "b"})", "invalid type: integer `7`, expected variant identifier at line 1 column 8"},
        {R"({"op": "tap"})", "missing field `id` at line 1 column 13"},
        {R"(["pan", "p"])", "invalid length 1, expected struct variant Step::Pan with 3 elements at line 1 column 12"},
        {"{\"op\": \"tap\",\n \"id\": 5}", "invalid type: integer `5`, expected a string at line 2 column 9"},
        {R"({"op": "undo"} x)", "trailing characters at line 1 column 16"},
        // From text the members decide in the order they arrived.
        {R"({"op": "tap", "repeat": "x", "at": 1})", "invalid type: string \"x\", expected u32 at line 1 column 37"},
        {R"({"op": "undo")", "EOF while parsing an object at line 1 column 13"},
        {R"({"op": "undo",)", "EOF while parsing a value at line 1 column 14"},
        {R"({"op" "undo"})", "expected `:` at line 1 column 7"},
        {R"({"op": tru})", "expected ident at line 1 column 11"},
        {R"({"op": "undo", "x": [1,]})", "trailing comma at line 1 column 24"},
        {R"({"op": "undo", "x": "a\qb"})", "invalid escape at line 1 column 24"},
        {R"({"op": "undo", "x": 01})", "invalid number at line 1 column 22"},
        {"{\"op\": \"undo\", \"x\": \"a\x01\"}",
         "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 23"},
    };
    for (const Placed& c : cases) {
        auto step = deserialize(c.step);
        ASSERT_FALSE(step.has_value()) << c.step;
        EXPECT_EQ(step.error(), c.error) << c.step;
    }
}

TEST(StepDecoding, NestingIsLimitedAlsoInMembersThatAreSkipped) {
    auto nested = [](std::size_t depth) {
        return R"({"op": "undo", "x": )" + std::string(depth, '[') + std::string(depth, ']') + "}";
    };
    EXPECT_TRUE(deserialize(nested(126)).has_value());
    auto deep = deserialize(nested(127));
    ASSERT_FALSE(deep.has_value());
    EXPECT_EQ(deep.error(), "recursion limit exceeded at line 1 column 147");
    // Far beyond the limit the reader stops at the limit, not at the end of the stack.
    EXPECT_FALSE(deserialize(nested(200000)).has_value());
}

TEST(StepWriting, WritesMembersInKeyOrderWithTheSpecialOmissions) {
    struct Written {
        const char* step;
        const char* json;
    };
    const Written cases[] = {
        {R"({"op": "tap", "id": "b"})",
         R"({"at":null,"id":"b","if_present":false,"modifiers":[],"op":"tap","repeat":null})"},
        {R"({"op": "select", "id": "l", "index": 2})", R"({"id":"l","index":2,"op":"select"})"},
        {R"({"op": "select", "id": "l", "index": 2, "if_present": true})",
         R"({"id":"l","if_present":true,"index":2,"op":"select"})"},
        {R"({"op": "screenshot", "name": "s"})", R"({"in_process":true,"name":"s","op":"screenshot","window":null})"},
        {R"({"op": "wait_for", "id": "b"})", R"({"id":"b","op":"wait_for","timeout_secs":null})"},
        {R"({"op": "nav_back"})", R"({"op":"nav_back"})"},
        {R"({"op": "memory_usage", "fail_if_above": "1KiB"})", R"({"fail_if_above":1024,"op":"memory_usage"})"},
        {R"({"op": "run_tests"})",
         R"({"case_timeout_secs":null,"filter":[],"op":"run_tests","shots":"on-failure","timeout_secs":null})"},
        {R"({"op": "assert_value", "id": "v", "value": {"b": [1, -2, 2.5], "a": null}})",
         R"({"id":"v","op":"assert_value","value":{"a":null,"b":[1,-2,2.5]}})"},
    };
    for (const Written& c : cases) {
        auto step = deserialize(c.step);
        ASSERT_TRUE(step.has_value()) << c.step << ": " << step.error();
        EXPECT_EQ(compact_text(step->to_json()), c.json) << c.step;
    }
    Step nan = Step::of(SetValue{"s", std::numeric_limits<double>::quiet_NaN()});
    EXPECT_EQ(compact_text(nan.to_json()), R"({"id":"s","op":"set_value","value":null})");
}

// One written sample per alternative: decoding it and writing it back gives the same object, so
// every record's field list agrees with itself in both directions.
TEST(StepWriting, EveryAlternativeRoundTrips) {
    const char* samples[] = {
        R"(["id_catalog"])",
        R"(["id_mounted"])",
        R"(["wait_for", "a", 2.5])",
        R"(["wait_idle"])",
        R"(["memory_usage", "1.5G"])",
        R"(["memory_watch", 500])",
        R"(["scroll_to", "a", "top", 1, 2])",
        R"(["tap", "a", true, 2, [1, 2], ["shift"]])",
        R"(["key", "Enter", "a", ["ctrl"], "down"])",
        R"(["press", "a", [1, 2], true])",
        R"(["long_press", "a", [1, 2]])",
        R"(["double_tap", "a"])",
        R"(["touches", "a", [[1, 2], [3, 4]], "began"])",
        R"(["pointer", "mouse"])",
        R"(["drop", "a", ["/tmp/x y"], "t", [1, 2], "drop"])",
        R"(["drag", "a", [0, 0], [100, 0], 4, [], [1, 0]])",
        R"(["hover", "a", [1, 2], true])",
        R"(["pan", "a", [5, 6], 3])",
        R"(["pinch", "a", 2, 4])",
        R"(["rotate", "a", 90, 4])",
        R"(["submit", "a"])",
        R"(["input", "a", "t", "k", {"n": 1}])",
        R"(["set_value", "a", 0.25])",
        R"(["toggle", "a", true])",
        R"(["activate", "a", 3])",
        R"(["select", "a", -1, true])",
        R"(["reorder", "a", 1, 2])",
        R"(["undo"])",
        R"(["redo"])",
        R"(["expand", "a", "r", false])",
        R"(["tree_move", "a", "r", "p", 1])",
        R"(["delete_row", "a", 1])",
        R"(["swipe_row", "a", 1, "trailing", 2, "Delete", "k"])",
        R"(["web_eval", "a", "1+1", "2", "2", 3])",
        R"(["context_menu", "a", true, "i", "Item", "k", ["p"]])",
        R"(["menu", "a", "Item", "k", ["File"]])",
        R"(["toolbar", "t", "x", "k", {"a": "b"}, true, 1, true])",
        R"(["assert_visible", "a"])",
        R"(["assert_missing", "a"])",
        R"(["assert_hidden", "a"])",
        R"(["assert_text", "a", "t", "k", {}, 12])",
        R"(["assert_value", "a", [1, "x"]])",
        R"(["assert_frame", "a", 1, 2, 3, 4, "b", 0.5])",
        R"(["assert_displayed", "a", 1, 2, 3, 4, 5, "#fff", 0.1])",
        R"(["sample_pixel", "a", 1, 2, "#000", 3])",
        R"(["assert_opened_url", "https://x.invalid/"])",
        R"(["assert_announced", "hi"])",
        R"(["assert_native", "a", "t", 1, true, false, true])",
        R"(["assert_no_placeholders", ["qel.map"]])",
        R"(["close_window", "w"])",
        R"(["screenshot", "s", 3, "w", false])",
        R"(["pause", 0.5])",
        R"(["deep_link", "app://x"])",
        R"(["open_url", "https://x.invalid/"])",
        R"(["navigate", "/games"])",
        R"(["nav_back", true])",
        R"(["assert_route", "/"])",
        R"(["dialog_mode", "scripted"])",
        R"(["assert_not_presented"])",
        R"(["assert_presented", "T"])",
        R"(["respond", -1, "t", "/p", true])",
        R"(["a11y_audit", "a"])",
        R"(["tests"])",
        R"(["run_tests", ["x"], "always", 30, 5])",
        R"(["focus", "a", false])",
        R"(["assert_focused", "a", true])",
        R"(["expect_exit", 2])",
        R"(["size_class", "compact", "medium"])",
        R"(["resize", 800, 600, true])",
    };
    ASSERT_EQ(std::size(samples), kOpCount);
    for (std::size_t i = 0; i < kOpCount; ++i) {
        auto step = deserialize(samples[i]);
        ASSERT_TRUE(step.has_value()) << samples[i] << ": " << step.error();
        EXPECT_EQ(step->op, static_cast<Op>(i)) << samples[i];
        auto again = deserialize_content(step->to_json());
        ASSERT_TRUE(again.has_value()) << samples[i] << ": " << again.error();
        EXPECT_EQ(*again, *step) << samples[i];
    }
}

TEST(StepDecoding, FoundPartsNameNumbersInTheirShortestForm) {
    EXPECT_EQ(de::float_text(1e16), "1e16");
    EXPECT_EQ(de::float_text(1.5e300), "1.5e300");
    EXPECT_EQ(de::float_text(9e-6), "9e-6");
    EXPECT_EQ(de::float_text(1e-5), "0.00001");
    EXPECT_EQ(de::float_text(-20.5), "-20.5");
    EXPECT_EQ(de::float_text(123456789012345.0), "123456789012345.0");
    EXPECT_EQ(de::quoted_text("a\"b\\c\td\n\x01"), "\"a\\\"b\\\\c\\td\\n\\u{1}\"");
}

}  // namespace
