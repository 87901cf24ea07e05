// The action log and the recorder: the steps events stand for, the lines and the file.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "qel/testing/temp_dir.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/nav/nav.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_script/record.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"

namespace {

using namespace qel_script::record;
using qel_core::EventKind;
using qel_core::NativeEvent;
using qel_script_protocol::Step;

std::string written(const Step& step) { return qel_script_protocol::compact_text(step.to_json()); }

TEST(Recorder, EventsBecomeSteps) {
    struct Case {
        const char* name;
        NativeEvent event;
        bool secure;
        const char* step;  // null: not recorded
    };
    const Case cases[] = {
        {"press", NativeEvent::simple(EventKind::ButtonPressed), false,
         R"({"at":null,"id":"b","if_present":false,"modifiers":[],"op":"tap","repeat":1})"},
        {"tap", NativeEvent::tap(3, 4), false,
         R"({"at":null,"id":"b","if_present":false,"modifiers":[],"op":"tap","repeat":1})"},
        {"text",
         {EventKind::TextChanged, std::string("abc")},
         false,
         R"({"args":null,"id":"b","key":null,"op":"input","text":"abc"})"},
        {"secure text",
         {EventKind::TextChanged, std::string("hunter2")},
         true,
         R"({"args":null,"id":"b","key":null,"op":"input","text":"••••••••"})"},
        {"switch on", {EventKind::SwitchFlipped, true}, false, R"({"id":"b","op":"toggle","value":true})"},
        {"switch off", {EventKind::SwitchFlipped, false}, false, R"({"id":"b","op":"toggle","value":false})"},
        {"final value", {EventKind::ValueReported, 0.25}, false, R"({"id":"b","op":"set_value","value":0.25})"},
        {"continuous value", {EventKind::ValueChanged, 0.2}, false, nullptr},
        {"selection", {EventKind::SelectionChanged, std::uint64_t{2}}, false, R"({"id":"b","index":2,"op":"select"})"},
        {"activation", {EventKind::IndexChosen, std::uint64_t{4}}, false, R"({"id":"b","index":4,"op":"activate"})"},
        {"focus", NativeEvent::focus(true), false, nullptr},
    };
    for (const Case& c : cases) {
        std::optional<Step> step = step_for_event("b", c.event, c.secure);
        if (c.step == nullptr) {
            EXPECT_FALSE(step.has_value()) << c.name;
        } else {
            ASSERT_TRUE(step.has_value()) << c.name;
            EXPECT_EQ(written(*step), c.step) << c.name;
        }
    }
}

TEST(Recorder, ActionLinesNameStepsAndLabels) {
    auto tap = *step_for_event("home_tile", NativeEvent::simple(EventKind::ButtonPressed), false);
    EXPECT_EQ(action_line(tap, std::string(" Play\n  \"2048\"  "), true),
              "qel record ▸ tap home_tile  \"Play \"2048\"\"");
    EXPECT_EQ(action_line(Step::of(qel_script_protocol::Navigate{""}), std::nullopt, false),
              "qelscript ▸ navigate → /");
    EXPECT_EQ(action_line(*step_for_event("s", {EventKind::ValueReported, 1.0}, false), std::nullopt, false),
              "qelscript ▸ set_value s = 1");
    EXPECT_EQ(
        action_line(*step_for_event("l", {EventKind::SelectionChanged, std::uint64_t{3}}, false), std::nullopt, false),
        "qelscript ▸ select l = 3");
    EXPECT_EQ(action_line(*step_for_event("w", {EventKind::SwitchFlipped, true}, false), std::nullopt, false),
              "qelscript ▸ toggle w = true");
}

TEST(Recorder, MergesRunsAndRendersLabelsAsComments) {
    Recording recording;
    auto input = [](const char* text) {
        return *step_for_event("name", {EventKind::TextChanged, std::string(text)}, false);
    };
    push_step(recording, input("a"), std::string("Name"));
    push_step(recording, input("ab"), std::string("Name"));
    push_step(recording, input("abc"), std::string("Name"));
    push_step(recording, Step::of(qel_script_protocol::Navigate{"/a"}), std::nullopt);
    push_step(recording, Step::of(qel_script_protocol::Navigate{"/b"}), std::nullopt);
    push_step(recording, *step_for_event("vol", {EventKind::ValueReported, 0.5}, false), std::string("Volume"));
    push_step(recording, *step_for_event("go", NativeEvent::simple(EventKind::ButtonPressed), false),
              std::string("Say \"go\"\n now"));
    ASSERT_EQ(recording.steps.size(), 4u);
    EXPECT_EQ(render_recording(recording.steps, recording.labels),
              "flow:\n"
              "- input:\n"
              "    id: name # \"Name\"\n"
              "    text: abc\n"
              "- navigate:\n"
              "    route: /b\n"
              "- set_value:\n"
              "    id: vol\n"
              "    value: 0.5\n"
              "- tap:\n"
              "    id: go # \"Say go now\"\n"
              "    if_present: false\n"
              "    modifiers: []\n"
              "    repeat: 1\n");
}

TEST(Recorder, FileIsOwnerOnlyAndHoldsNoSecureText) {
    qel::testing::TempDir dir;
    std::filesystem::path file = dir.path() / "run.yaml";
    qel_test::on_fresh_thread([&] {
        qel_test::RecordingTree& tree = qel_test::RecordingTree::install();
        qel_core::NodeId field = tree.create_element("qel.text_field", {}, {}, {}, true, false, {}, {});
        tree.set_element_id(field, "password");
        qel_core::tree::TextFieldOptions hidden;
        hidden.secure = true;
        qel_core::tree::set_secure_text(field, hidden);
        qel_core::NodeId button = tree.create_element("qel.button", {}, {}, {}, true, false, {}, {});
        tree.set_element_id(button, "sign_in");

        start_recording(file);
        {
            std::ifstream in(file);
            std::stringstream text;
            text << in.rdbuf();
            EXPECT_EQ(text.str(), "flow: []\n");
        }
        qel_core::tree::dispatch_event(field, NativeEvent{EventKind::TextChanged, std::string("hunter2")});
        qel_core::tree::dispatch_event(button, NativeEvent::simple(EventKind::ButtonPressed));
        qel_core::tree::dispatch_event(button, NativeEvent::tap(1, 1));

        Recording recording = current_recording();
        ASSERT_EQ(recording.steps.size(), 2u);  // the tap after the press is the same tap
    });
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find("hunter2"), std::string::npos);
    EXPECT_NE(text.str().find("••••••••"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
