// Request lines: what decodes, and the message and column of what does not.

#include <gtest/gtest.h>

#include <string>

#include "qel_script/request.hpp"

namespace {

using qel_script::parse_request;

TEST(RequestDecoding, AcceptsBothFormsAndSkipsOtherMembers) {
    auto object = parse_request(R"({"step": {"op": "undo"}, "token": "t", "trace": {"deep": [1, {"x": null}]}})");
    ASSERT_TRUE(object.has_value()) << object.error();
    EXPECT_EQ(object->token, "t");
    EXPECT_EQ(object->step.op, qel_script_protocol::Op::Undo);
    auto array = parse_request(R"(["t", ["undo"]])");
    ASSERT_TRUE(array.has_value()) << array.error();
    EXPECT_EQ(array->token, "t");
    EXPECT_EQ(array->step, object->step);
}

TEST(RequestDecoding, MalformedLinesGiveTheMessageAndColumn) {
    struct Case {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"{}", "missing field `token` at line 1 column 2"},
        {R"({"token": "t"})", "missing field `step` at line 1 column 14"},
        {R"({"step": ["undo"]})", "missing field `token` at line 1 column 18"},
        {R"({"token": "a", "token": "b"})", "duplicate field `token` at line 1 column 22"},
        {R"({"token" : "a", "token"  : "b"})", "duplicate field `token` at line 1 column 25"},
        {R"({"token": 5, "step": ["undo"]})", "invalid type: integer `5`, expected a string at line 1 column 11"},
        {R"({"token": null})", "invalid type: null, expected a string at line 1 column 14"},
        {R"({"token": [1]})", "invalid type: sequence, expected a string at line 1 column 10"},
        {R"("hello")", "invalid type: string \"hello\", expected struct Request at line 1 column 7"},
        {"42", "invalid type: integer `42`, expected struct Request at line 1 column 2"},
        {"true", "invalid type: boolean `true`, expected struct Request at line 1 column 4"},
        {"[]", "invalid length 0, expected struct Request with 2 elements at line 1 column 2"},
        {R"(["t"])", "invalid length 1, expected struct Request with 2 elements at line 1 column 5"},
        {R"(["t", ["undo"], 3])", "trailing characters at line 1 column 17"},
        {R"(["t", ["undo"],])", "trailing comma at line 1 column 16"},
        {R"({"token": "t", "step": ["undo"],})", "trailing comma at line 1 column 33"},
        {R"({"token": "t", "step": ["undo"]} x)", "trailing characters at line 1 column 34"},
        {R"({"token": "t" "step": ["undo"]})", "expected `,` or `}` at line 1 column 15"},
        {R"({"token" "t"})", "expected `:` at line 1 column 10"},
        {R"({token: "t"})", "key must be a string at line 1 column 2"},
        {R"({"token": "t",)", "EOF while parsing a value at line 1 column 14"},
        {"tru", "EOF while parsing a value at line 1 column 3"},
        {R"({"token": "t", "step": {"op": "Tap"}})", nullptr},
        {R"({"token": "t", "step": {"op": "tap"}})", "missing field `id` at line 1 column 36"},
    };
    for (const Case& c : cases) {
        auto request = parse_request(c.line);
        ASSERT_FALSE(request.has_value()) << c.line;
        if (c.error == nullptr) {
            EXPECT_TRUE(request.error().starts_with("unknown variant `Tap`, expected one of `id_catalog`, ")) << c.line;
            EXPECT_TRUE(request.error().ends_with("`resize` at line 1 column 35")) << request.error();
        } else {
            EXPECT_EQ(request.error(), c.error) << c.line;
        }
    }
}

TEST(RequestDecoding, NestingIsBoundedEvenInSkippedMembers) {
    // The request's own object is the first of 127 levels that may be open at once.
    auto line = [](std::size_t depth) {
        return R"({"token": "t", "step": ["undo"], "skip": )" + std::string(depth, '[') + std::string(depth, ']') + "}";
    };
    EXPECT_TRUE(parse_request(line(126)).has_value());
    auto deep = parse_request(line(127));
    ASSERT_FALSE(deep.has_value());
    EXPECT_TRUE(deep.error().starts_with("recursion limit exceeded at line 1 column ")) << deep.error();
    EXPECT_FALSE(parse_request(line(1'000'000)).has_value());
}

}  // namespace
