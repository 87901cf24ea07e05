// The executor against a recorded element tree: what each step sends, and its exact replies.

#include <gtest/gtest.h>

#include <deque>

#include "png_fixtures.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_script/tree_executor.hpp"
#include "qel_script_protocol/step.hpp"
#include "qel_test/recording_tree.hpp"

namespace {

using qel_core::EventKind;
using qel_core::NativeEvent;
using qel_core::NodeId;
using qel_script::Response;

// A capture host that answers what the test queued.
class ScriptedCapture final : public qel_script::CaptureHost {
public:
    std::deque<std::expected<Readiness, std::string>> readiness_answers;
    std::expected<std::vector<std::uint8_t>, std::string> image = std::unexpected(std::string("no frame"));
    std::vector<std::uint32_t> asked;

    std::expected<Readiness, std::string> readiness(std::uint32_t request) override {
        asked.push_back(request);
        if (readiness_answers.empty()) return Readiness::Painted;
        auto answer = readiness_answers.front();
        readiness_answers.pop_front();
        return answer;
    }
    std::expected<std::vector<std::uint8_t>, std::string> capture_png() override { return image; }
};

class TreeExecutorTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree_ = &qel_test::RecordingTree::install();
        root_ = tree_->make_root(64, 64);
        tree_->set_frame(root_, {0, 0, 64, 64});
        qel_core::tree::set_event_observer(
            [this](std::uint64_t target, const NativeEvent& event) { sent_.emplace_back(target, event); });
    }
    void TearDown() override { qel_core::tree::set_event_observer(std::nullopt); }

    NodeId element(const std::string& id, qel_core::layout::Rect frame) {
        NodeId node = tree_->create_element("qel.button", {}, {}, {}, true, false, {}, {});
        tree_->append_child(root_, node);
        tree_->set_element_id(node, id);
        tree_->set_frame(node, frame);
        return node;
    }

    Response run(std::string_view json, std::uint32_t request = 1) {
        auto step = qel_script_protocol::deserialize(json);
        if (!step) {
            ADD_FAILURE() << json << ": " << step.error();
            return Response::failure("undecodable step", false);
        }
        return executor_.execute(std::move(*step), request);
    }

    std::vector<EventKind> kinds() const {
        std::vector<EventKind> out;
        for (const auto& [target, event] : sent_) out.push_back(event.kind);
        return out;
    }

    qel_test::RecordingTree* tree_ = nullptr;
    NodeId root_;
    std::shared_ptr<ScriptedCapture> capture_ = std::make_shared<ScriptedCapture>();
    qel_script::TreeExecutor executor_{capture_};
    std::vector<std::pair<std::uint64_t, NativeEvent>> sent_;
};

void expect_failure(const Response& reply, std::string_view error, bool retryable) {
    EXPECT_FALSE(reply.ok) << error;
    EXPECT_EQ(reply.error.value_or(""), error);
    EXPECT_EQ(reply.retryable, retryable) << error;
}

TEST_F(TreeExecutorTest, TapFindsAVisibleEnabledElementOrSaysWhyNot) {
    element("flat", {0, 0, 40, 0});
    NodeId off = element("off", {0, 0, 40, 20});
    tree_->set_enabled(off, false);
    struct Case {
        const char* step;
        const char* error;
    };
    const Case refusals[] = {
        {R"({"op":"tap","id":"nowhere"})", R"(no element "nowhere")"},
        {R"({"op":"tap","id":"say \"hi\""})", R"(no element "say \"hi\"")"},
        {R"({"op":"tap","id":"flat"})", R"("flat" has no visible frame)"},
        {R"({"op":"tap","id":"off"})", R"("off" is disabled)"},
    };
    for (const Case& c : refusals) expect_failure(run(c.step), c.error, true);
    EXPECT_TRUE(sent_.empty());

    EXPECT_TRUE(run(R"({"op":"tap","id":"nowhere","if_present":true})").ok);
    EXPECT_TRUE(sent_.empty());

    NodeId button = element("button", {4, 4, 40, 20});
    EXPECT_EQ(run(R"({"op":"tap","id":"button","repeat":0})"), Response::success());
    ASSERT_EQ(kinds(), (std::vector{EventKind::ButtonPressed, EventKind::Tap}));
    EXPECT_EQ(sent_[1].first, button.to_u64());
    EXPECT_EQ(*sent_[1].second.as<qel_core::event::Point>(), (qel_core::event::Point{20, 10}));
    sent_.clear();
    EXPECT_TRUE(run(R"({"op":"tap","id":"button","repeat":3,"at":[1,2]})").ok);
    EXPECT_EQ(sent_.size(), 6u);
    EXPECT_EQ(*sent_[5].second.as<qel_core::event::Point>(), (qel_core::event::Point{1, 2}));
}

TEST_F(TreeExecutorTest, DragPlaysBeganChangedEndedAndKeysNeedATarget) {
    element("board", {0, 0, 60, 60});
    EXPECT_TRUE(run(R"({"op":"drag","id":"board","from":[10,10],"to":[50,30],"steps":0})").ok);
    ASSERT_EQ(sent_.size(), 3u);
    const qel_core::event::Drag expected[] = {{10, 10, 0, 0, 0}, {50, 30, 40, 20, 1}, {50, 30, 40, 20, 2}};
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(*sent_[i].second.as<qel_core::event::Drag>(), expected[i]) << i;
    sent_.clear();
    EXPECT_TRUE(run(R"({"op":"drag","id":"board","from":[0,0],"to":[8,0]})").ok);
    EXPECT_EQ(sent_.size(), 6u);  // began, four changes, ended
    sent_.clear();

    expect_failure(run(R"({"op":"key","key":"ArrowLeft"})"),
                   "nothing has focus — name an `id`, or `focus:` a piece first", true);
    expect_failure(run(R"({"op":"key","key":"ArrowLeft","id":"board","phase":"held"})"),
                   R"(unknown key phase "held" (down, repeat or up))", false);
    EXPECT_TRUE(run(R"({"op":"key","key":"ArrowLeft","id":"board","modifiers":["Shift","CMD","control"]})").ok);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(*sent_[0].second.as<qel_core::event::Key>(), (qel_core::event::Key{"ArrowLeft", 1 | 2 | 8, 0}));
}

TEST_F(TreeExecutorTest, AssertionsAndUnsupportedStepsAreNeverAnsweredOk) {
    element("shown", {0, 0, 10, 10});
    element("flat", {0, 0, 10, 0});
    EXPECT_TRUE(run(R"({"op":"assert_missing","id":"gone"})").ok);
    expect_failure(run(R"({"op":"assert_missing","id":"shown"})"), R"(element "shown" is present)", true);
    EXPECT_TRUE(run(R"({"op":"assert_hidden","id":"flat"})").ok);
    EXPECT_TRUE(run(R"({"op":"assert_hidden","id":"gone"})").ok);
    expect_failure(run(R"({"op":"assert_hidden","id":"shown"})"), R"(element "shown" is shown)", true);
    expect_failure(run(R"({"op":"wait_for","id":"flat"})"), R"("flat" has no visible frame)", true);
    expect_failure(run(R"({"op":"assert_opened_url","url":"https://x.test/"})"),
                   R"("https://x.test/" was not opened (opened: []))", true);
    Response mounted = run(R"(["id_mounted"])");
    ASSERT_TRUE(mounted.ok);
    EXPECT_EQ(mounted.data, (qel_script_protocol::Json::array({"shown", "flat"})));

    expect_failure(run(R"({"op":"drop","id":"shown","text":"x"})"), "drop is not supported by this app's step executor",
                   false);
    expect_failure(run(R"({"op":"memory_watch","interval_ms":100})"), "memory_watch requires a transport connection",
                   false);
    EXPECT_EQ(run(R"({"op":"pause","secs":30})"), Response::success());
}

TEST_F(TreeExecutorTest, SamplePixelReadsTheElementsPixelAfterPaint) {
    element("swatch", {10, 20, 20, 20});
    capture_->image = qel_script_png_fixtures::kGreyGradient;  // pixel (x, y) is grey (3x + 5y) mod 256
    // Bad colours fail at once; an unpainted window asks for a fast retry.
    expect_failure(run(R"({"op":"sample_pixel","id":"swatch","x":0,"y":0,"color":"red"})"),
                   R"(sample_pixel: "red" is not #rrggbb)", false);
    capture_->readiness_answers.push_back(qel_script::CaptureHost::Readiness::Waiting);
    Response waiting = run(R"({"op":"sample_pixel","id":"swatch","x":0,"y":0,"color":"#828282"})");
    expect_failure(waiting, "waiting for a render checkpoint", true);
    EXPECT_TRUE(waiting.retry_fast);

    // Top-left corner (10, 20) reads 130; the centre (20, 30) reads 210.
    EXPECT_EQ(run(R"({"op":"sample_pixel","id":"swatch","x":0,"y":0,"color":"#828282","tolerance":0})"),
              Response::success());
    EXPECT_TRUE(run(R"({"op":"sample_pixel","id":"swatch","x":0.5,"y":0.5,"color":"#D2D2D2","tolerance":0})").ok);
    EXPECT_TRUE(run(R"({"op":"sample_pixel","id":"swatch","x":0,"y":0,"color":"#c2c2c2"})").ok);  // within 64
    expect_failure(run(R"({"op":"sample_pixel","id":"swatch","x":0,"y":0,"color":"#838282","tolerance":0})"),
                   R"("swatch" at (0, 0): #828282 ≠ #838282)", true);
    expect_failure(run(R"({"op":"sample_pixel","id":"swatch","x":4,"y":0,"color":"#000000"})"),
                   R"("swatch": (90, 20) is outside the capture)", false);
}

TEST_F(TreeExecutorTest, ScreenshotWaitsForPaintAndGivesUpAfterRepeatedFailures) {
    capture_->readiness_answers = {qel_script::CaptureHost::Readiness::Waiting,
                                   std::unexpected(std::string("no window to capture"))};
    Response waiting = run(R"({"op":"screenshot","name":"s"})", 7);
    expect_failure(waiting, "waiting for screenshot render checkpoint", true);
    EXPECT_TRUE(waiting.retry_fast);
    expect_failure(run(R"({"op":"screenshot","name":"s"})", 7), "screenshot readiness: no window to capture", false);
    EXPECT_EQ(capture_->asked, (std::vector<std::uint32_t>{7, 7}));

    Response outside = run(R"({"op":"screenshot","name":"s","in_process":false})", 8);
    EXPECT_TRUE(outside.ok);
    EXPECT_EQ(outside.capture_revision, 8u);
    EXPECT_FALSE(outside.png_base64.has_value());

    // Thirty failing captures say "nothing yet"; the thirty-first gives up, and later ones at once.
    for (int i = 0; i < 30; ++i) {
        expect_failure(run(R"({"op":"screenshot","name":"s"})"), "the window has nothing to capture yet", true);
    }
    for (int i = 0; i < 2; ++i) {
        Response given_up = run(R"({"op":"screenshot","name":"s"})");
        EXPECT_TRUE(given_up.ok);
        EXPECT_TRUE(given_up.screenshot_unsupported);
        EXPECT_FALSE(given_up.png_base64.has_value());
    }
    capture_->image = std::vector<std::uint8_t>{1, 2, 3};
    Response shot = run(R"({"op":"screenshot","name":"s"})", 9);
    EXPECT_TRUE(shot.ok);
    EXPECT_EQ(shot.png_base64, "AQID");
    EXPECT_EQ(shot.capture_revision, 9u);
}

}  // namespace
