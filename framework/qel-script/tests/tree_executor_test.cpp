// The executor against a recorded element tree: what each step sends, and its exact replies.

#include <gtest/gtest.h>

#include <deque>

#include "png_fixtures.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/input/gesture_kind.hpp"
#include "qel_core/menu/commands.hpp"
#include "qel_core/menu/menu.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_script/tree_executor.hpp"
#include "qel_script_protocol/step.hpp"
#include "qel_spec/transfer.hpp"
#include "qel_test/recording_tree.hpp"

namespace {

using qel_core::EventKind;
using qel_core::NativeEvent;
using qel_core::NodeId;
using qel_core::event::GesturePhase;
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
    // Disabled by its own props, not by a disabled subtree: its handler must not run either.
    NodeId greyed = element("greyed", {0, 0, 40, 20});
    tree_->set_own_enabled(greyed, false);
    struct Case {
        const char* step;
        const char* error;
    };
    const Case refusals[] = {
        {R"({"op":"tap","id":"nowhere"})", R"(no element "nowhere")"},
        {R"({"op":"tap","id":"say \"hi\""})", R"(no element "say \"hi\"")"},
        {R"({"op":"tap","id":"flat"})", R"("flat" has no visible frame)"},
        {R"({"op":"tap","id":"off"})", R"("off" is disabled)"},
        {R"({"op":"tap","id":"greyed"})", R"("greyed" is disabled)"},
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
    const qel_core::event::Drag expected[] = {{10, 10, 0, 0, GesturePhase::Began},
                                              {50, 30, 40, 20, GesturePhase::Changed},
                                              {50, 30, 40, 20, GesturePhase::Ended}};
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
    EXPECT_EQ(*sent_[0].second.as<qel_core::event::Key>(),
              (qel_core::event::Key{"ArrowLeft", 1 | 2 | 8, qel_core::event::KeyPhase::Pressed}));
}

// The modifiers a tap or drag names are held while the element's handlers run, and let go after.
TEST_F(TreeExecutorTest, TapsAndDragsHoldTheirModifiersWhileTheirEventsAreHandled) {
    NodeId board = element("board", {0, 0, 60, 60});
    std::vector<std::optional<std::uint8_t>> held;
    qel_core::tree::add_event_handler(
        board, std::make_shared<const std::function<void(const NativeEvent&)>>(
                   [&](const NativeEvent&) { held.push_back(qel_core::synthetic_modifiers()); }));
    struct Case {
        const char* step;
        std::size_t events;
        std::optional<std::uint8_t> bits;
    };
    const Case cases[] = {
        {R"({"op":"tap","id":"board"})", 2, std::nullopt},
        {R"({"op":"tap","id":"board","modifiers":["Shift","CMD"]})", 2, 1 | 2},
        {R"({"op":"tap","id":"board","repeat":2,"modifiers":["option"]})", 4, 4},
        // Named, so held, but the control name means nothing to a tap.
        {R"({"op":"tap","id":"board","modifiers":["control"]})", 2, 0},
        {R"({"op":"drag","id":"board","from":[0,0],"to":[9,9],"steps":1,"modifiers":["alt","shift"]})", 3, 1 | 4},
        {R"({"op":"drag","id":"board","from":[0,0],"to":[9,9],"steps":1})", 3, std::nullopt},
    };
    for (const Case& c : cases) {
        held.clear();
        EXPECT_TRUE(run(c.step).ok) << c.step;
        EXPECT_EQ(held, std::vector<std::optional<std::uint8_t>>(c.events, c.bits)) << c.step;
        EXPECT_EQ(qel_core::synthetic_modifiers(), std::nullopt) << c.step;
    }
    // A refused step holds nothing either.
    expect_failure(run(R"({"op":"tap","id":"nowhere","modifiers":["shift"]})"), R"(no element "nowhere")", true);
    EXPECT_EQ(qel_core::synthetic_modifiers(), std::nullopt);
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

    expect_failure(run(R"({"op":"memory_watch","interval_ms":100})"), "memory_watch requires a transport connection",
                   false);
    EXPECT_EQ(run(R"({"op":"pause","secs":30})"), Response::success());
}

// The mounted ids are the ones a lookup finds: an element removed drops out (its id was set once,
// but nothing answers to it now), a keyed id is listed whole, and two elements of one id list it once.
TEST_F(TreeExecutorTest, MountedIdsAreWhatALookupFinds) {
    element("card_done", {0, 0, 10, 10});
    NodeId leaving = element("card", {0, 0, 10, 10});
    element("vote:0", {0, 0, 10, 10});
    element("vote:1", {0, 0, 10, 10});
    element("card_done", {0, 0, 10, 10});
    tree_->remove_from_parent(leaving);
    Response mounted = run(R"(["id_mounted"])");
    ASSERT_TRUE(mounted.ok);
    EXPECT_EQ(mounted.data, (qel_script_protocol::Json::array({"card_done", "vote:0", "vote:1"})));
    for (const auto& id : *mounted.data) {
        EXPECT_TRUE(run(R"({"op":"assert_frame","id":")" + id.get<std::string>() + "\"}").ok) << id;
    }
    expect_failure(run(R"({"op":"assert_frame","id":"card"})"), R"(no element "card")", true);
}

TEST_F(TreeExecutorTest, DropHandsTheOfferToTheNearestDropTarget) {
    element("zone", {8, 8, 20, 10});
    expect_failure(run(R"({"op":"drop","id":"zone","text":"x"})"), R"("zone" has no drop target)", true);
    expect_failure(run(R"({"op":"drop","id":"nowhere","text":"x"})"), R"(no element "nowhere")", true);

    struct Delivery {
        std::vector<qel_spec::transfer::TransferItem> items;
        double x = 0, y = 0;
        qel_spec::DropOperation operation = qel_spec::kDropNone;
    };
    std::vector<Delivery> delivered;
    std::vector<std::vector<std::string>> entered;
    int left = 0;
    qel_spec::DropTarget target;
    target.accepted_types = {"text/plain"};
    target.on_enter = std::make_shared<const std::function<void(const qel_spec::DropOffer&)>>(
        [&](const qel_spec::DropOffer& offer) { entered.push_back(offer.mime_types); });
    target.on_leave = std::make_shared<const std::function<void()>>([&] { ++left; });
    target.on_drop = std::make_shared<const std::function<bool(std::vector<qel_spec::transfer::TransferItem>, double,
                                                               double, bool, qel_spec::DropOperation)>>(
        [&](std::vector<qel_spec::transfer::TransferItem> items, double x, double y, bool, qel_spec::DropOperation op) {
            delivered.push_back({std::move(items), x, y, op});
            return true;
        });
    // The target sits on the root; the element inside it is where the drop lands.
    qel_core::tree::enable_drop_target(root_, qel_core::AnyValue(target));

    EXPECT_EQ(run(R"({"op":"drop","id":"zone","files":["/tmp/a.txt","/srv/b c"],"text":"hi"})"), Response::success());
    ASSERT_EQ(delivered.size(), 1u);
    ASSERT_EQ(delivered[0].items.size(), 1u);
    const auto& representations = delivered[0].items[0].representations;
    ASSERT_EQ(representations.size(), 2u);
    EXPECT_EQ(representations[0].mime_type, "text/uri-list");
    const std::string uris(representations[0].data->begin(), representations[0].data->end());
    EXPECT_EQ(uris, "file:///tmp/a.txt\r\nfile:///srv/b c\r\n");
    EXPECT_EQ(representations[1].mime_type, "text/plain");
    EXPECT_EQ(std::string(representations[1].data->begin(), representations[1].data->end()), "hi");
    // The point is the element's own centre; the drop enters, delivers and ends the hover.
    EXPECT_EQ(delivered[0].x, 10);
    EXPECT_EQ(delivered[0].y, 5);
    EXPECT_EQ(delivered[0].operation, qel_spec::kDropCopy);
    EXPECT_EQ(entered, (std::vector<std::vector<std::string>>{{"text/uri-list", "text/plain"}}));
    EXPECT_FALSE(*target.hovering);

    // Entering and leaving only hover.
    left = 0;
    EXPECT_TRUE(run(R"({"op":"drop","id":"zone","text":"x","at":[1,2],"phase":"enter"})").ok);
    EXPECT_TRUE(*target.hovering);
    EXPECT_TRUE(run(R"({"op":"drop","id":"zone","phase":"leave"})").ok);
    EXPECT_FALSE(*target.hovering);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(delivered.size(), 1u);

    // What the target does not take is refused for good, and so is an unknown phase.
    expect_failure(run(R"({"op":"drop","id":"zone","files":["/tmp/a.png"]})"), R"("zone" refused the drop)", false);
    expect_failure(run(R"({"op":"drop","id":"zone","files":["/tmp/a.png"],"phase":"enter"})"),
                   R"("zone" refuses this drag)", false);
    expect_failure(run(R"({"op":"drop","id":"zone","text":"x","phase":"over"})"),
                   R"(unknown drop phase "over" (enter, leave or drop))", false);
    EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(TreeExecutorTest, ADrawnCounterReadsItsLabelAsTextAndItsNumberAsValue) {
    struct Case {
        const char* value;
        const char* number_step;
        const char* mismatch;
    };
    // The probe's number comes from an accessibility value written as a number, and from nothing else.
    const Case cases[] = {
        {"12", R"({"op":"assert_value","id":"cell","value":12})", nullptr},
        {"-3", R"({"op":"assert_value","id":"cell","value":-3})", nullptr},
        {"\u2068"
         "42"
         "\u2069",
         R"({"op":"assert_value","id":"cell","value":42})", nullptr},
        {"Normal", R"({"op":"assert_value","id":"cell","value":1})",
         R"("cell": expected 1, probe text="Score" value=0 flag=false)"},
        {"12 points", R"({"op":"assert_value","id":"cell","value":12})",
         R"("cell": expected 12, probe text="Score" value=0 flag=false)"},
    };
    NodeId cell = tree_->create_element("qel.canvas", {}, {}, {}, true, false, {}, {});
    tree_->append_child(root_, cell);
    tree_->set_element_id(cell, "cell");
    tree_->set_frame(cell, {0, 0, 40, 20});
    for (const Case& c : cases) {
        qel_core::Accessibility record;
        record.label = "Score";
        record.value = c.value;
        tree_->set_accessibility(cell, record);
        if (c.mismatch == nullptr) {
            EXPECT_EQ(run(c.number_step), Response::success()) << c.value;
        } else {
            expect_failure(run(c.number_step), c.mismatch, true);
        }
        EXPECT_EQ(run(R"({"op":"assert_text","id":"cell","text":"Score"})"), Response::success()) << c.value;
    }
}

TEST_F(TreeExecutorTest, ATextValueIsReadFromTheValueOfALabelledElement) {
    NodeId board = tree_->create_element("qel.canvas", {}, {}, {}, true, false, {}, {});
    tree_->append_child(root_, board);
    tree_->set_element_id(board, "board");
    tree_->set_frame(board, {0, 0, 40, 20});
    qel_core::Accessibility record;
    record.label = "Dots and Boxes";
    record.value = "Player 1's turn";
    tree_->set_accessibility(board, record);
    EXPECT_EQ(run(R"({"op":"assert_value","id":"board","value":"Player 1's turn"})"), Response::success());
    EXPECT_FALSE(run(R"({"op":"assert_value","id":"board","value":"Dots and Boxes","timeout_secs":0})").ok);
    EXPECT_EQ(run(R"({"op":"assert_text","id":"board","text":"Dots and Boxes"})"), Response::success());

    // Without a label the value is the element's text, as before.
    record.label.reset();
    tree_->set_accessibility(board, record);
    EXPECT_EQ(run(R"({"op":"assert_value","id":"board","value":"Player 1's turn"})"), Response::success());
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

TEST_F(TreeExecutorTest, GesturesPlayTheSequencesTheBackendReports) {
    element("pad", {0, 0, 40, 20});
    EXPECT_TRUE(run(R"({"op":"pinch","id":"pad","scale":2})").ok);
    std::vector<qel_core::event::Drag> pinch;
    for (const auto& [target, event] : sent_) pinch.push_back(*event.as<qel_core::event::Drag>());
    const std::vector<qel_core::event::Drag> expected_pinch = {
        {20, 10, 1.0, 0, GesturePhase::Began},   {20, 10, 1.25, 0, GesturePhase::Changed},
        {20, 10, 1.5, 0, GesturePhase::Changed}, {20, 10, 1.75, 0, GesturePhase::Changed},
        {20, 10, 2.0, 0, GesturePhase::Changed}, {20, 10, 2.0, 0, GesturePhase::Ended}};
    EXPECT_EQ(pinch, expected_pinch);
    sent_.clear();

    EXPECT_TRUE(run(R"({"op":"pan","id":"pad","by":[40,-8],"steps":2})").ok);
    std::vector<qel_core::event::Pan> pan;
    for (const auto& [target, event] : sent_) pan.push_back(*event.as<qel_core::event::Pan>());
    EXPECT_EQ(pan, (std::vector<qel_core::event::Pan>{{0, 0, GesturePhase::Began},
                                                      {20, -4, GesturePhase::Changed},
                                                      {20, -4, GesturePhase::Changed},
                                                      {0, 0, GesturePhase::Ended}}));
    sent_.clear();

    EXPECT_TRUE(run(R"({"op":"touches","id":"pad","points":[[1,2],[3,4]],"phase":"ended"})").ok);
    ASSERT_EQ(kinds(), std::vector{EventKind::Touches});
    using qel_core::event::TouchPhase;
    EXPECT_EQ(sent_[0].second.as<qel_core::event::Touches>()->points,
              (std::vector<qel_core::event::TouchPoint>{{0, 1, 2, TouchPhase::Ended}, {1, 3, 4, TouchPhase::Ended}}));
    sent_.clear();

    EXPECT_TRUE(run(R"({"op":"pointer","kind":"stylus"})").ok);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].first, qel_core::kAppTarget);
    EXPECT_EQ(*sent_[0].second.as<std::uint32_t>(), 2u);
    sent_.clear();

    // Names outside the vocabulary are refused before anything is sent.
    expect_failure(run(R"({"op":"touches","id":"pad","points":[],"phase":"stationary"})"),
                   R"(unknown touch phase "stationary" (began, moved, ended or cancelled))", false);
    expect_failure(run(R"({"op":"pointer","kind":"Mouse"})"),
                   R"(unknown pointer kind "Mouse" (touch, mouse or stylus))", false);
    EXPECT_TRUE(sent_.empty());
}

TEST_F(TreeExecutorTest, ScrollToNeedsAScrollThatTakesTheTarget) {
    element("plain", {0, 0, 40, 20});
    NodeId scroll = tree_->create_element("qel.scroll", {}, {}, {}, true, false, {}, {});
    tree_->append_child(root_, scroll);
    tree_->set_element_id(scroll, "scroll");
    NodeId inner = tree_->create_element("qel.button", {}, {}, {}, true, false, {}, {});
    tree_->append_child(scroll, inner);
    tree_->set_element_id(inner, "inner");
    struct Case {
        const char* step;
        const char* error;  // null: ok
        bool retryable;
    };
    const Case cases[] = {
        {R"({"op":"scroll_to","id":"scroll","edge":"bottom","x":10})", nullptr, false},
        {R"({"op":"scroll_to","id":"scroll","y":40})", nullptr, false},
        {R"({"op":"scroll_to","id":"inner"})", nullptr, false},
        {R"({"op":"scroll_to","id":"scroll","edge":"Top"})",
         R"(scroll_to: unknown edge "Top" (top|bottom|leading|trailing))", false},
        {R"({"op":"scroll_to","id":"plain","edge":"top"})", R"(scroll_to: "plain" does not support this scroll target)",
         true},
        {R"({"op":"scroll_to","id":"plain"})", R"(scroll_to: "plain" has no enclosing scroll)", true},
    };
    for (const Case& c : cases) {
        if (c.error == nullptr) {
            EXPECT_EQ(run(c.step), Response::success()) << c.step;
        } else {
            expect_failure(run(c.step), c.error, c.retryable);
        }
    }
}

TEST_F(TreeExecutorTest, UndoAndRedoReachTheAppsStandardToggleCallback) {
    expect_failure(run(R"(["undo"])"), "no undo stack installed", false);
    std::vector<std::uint8_t> asked;
    qel_core::set_standard_callback(
        qel_core::StandardSlot::Toggle,
        std::make_shared<const std::function<void(std::uint8_t)>>([&](std::uint8_t value) { asked.push_back(value); }));
    EXPECT_EQ(run(R"(["undo"])"), Response::success());
    EXPECT_EQ(run(R"(["redo"])"), Response::success());
    EXPECT_EQ(asked, (std::vector<std::uint8_t>{0, 1}));
    qel_core::set_standard_callback(qel_core::StandardSlot::Toggle, nullptr);
}

TEST_F(TreeExecutorTest, ContextMenuFindsOneItemByIdLabelOrStandardKey) {
    using qel_core::menu::MenuAction;
    using qel_core::menu::MenuItem;
    using qel_core::menu::MenuSubmenu;
    NodeId owner = element("owner", {0, 0, 40, 20});
    NodeId child = tree_->create_element("qel.label", {}, {}, {}, true, false, {}, {});
    tree_->append_child(owner, child);
    tree_->set_element_id(child, "child");
    std::vector<std::string> ran;
    auto command = [&](std::string name) {
        return qel_core::menu::register_command(
            std::make_shared<const std::function<void()>>([&ran, name] { ran.push_back(name); }));
    };
    MenuAction copy{"Duplicate", std::nullopt, std::nullopt, {}, command("copy"), true};
    copy.standard_action = qel_core::menu::StandardAction::Copy;
    MenuAction off{"Off", std::string("menu.off"), std::nullopt, {}, command("off"), false};
    MenuAction native{"Native", std::nullopt, std::nullopt, {}, 0, true};
    MenuAction share_a{"Share", std::nullopt, std::nullopt, {}, command("share a"), true};
    MenuAction share_b{"Share", std::nullopt, std::nullopt, {}, command("share b"), true};
    const std::vector<MenuItem> items = {copy, off, native, MenuSubmenu{"Mail", {share_a}},
                                         MenuSubmenu{"Chat", {share_b}}};
    tree_->set_context_menu_handler(owner, std::make_shared<const std::function<std::vector<MenuItem>(double, double)>>(
                                               [items](double, double) { return items; }));

    // The provider of the nearest ancestor answers for a child.
    EXPECT_EQ(run(R"({"op":"context_menu","id":"child","key":"qel_copy"})"), Response::success());
    EXPECT_EQ(run(R"({"op":"context_menu","id":"owner","item":"Share","path":["Chat"]})"), Response::success());
    EXPECT_EQ(ran, (std::vector<std::string>{"copy", "share b"}));
    struct Case {
        const char* step;
        const char* error;
        bool retryable;
    };
    const Case refusals[] = {
        {R"({"op":"context_menu","id":"owner","item":"Share"})",
         R"(context_menu "owner": "Share" is ambiguous; add a path)", false},
        {R"({"op":"context_menu","id":"owner","item_id":"menu.off","item":"Duplicate"})",
         R"(context_menu "owner": id "menu.off" is disabled)", true},
        {R"({"op":"context_menu","id":"owner","item":"Native"})",
         R"(context_menu "owner": "Native" runs a native command (no qel action))", false},
        {R"({"op":"context_menu","id":"owner","item":"Paste"})", R"(context_menu "owner": no item "Paste")", true},
        {R"({"op":"context_menu","id":"owner"})", "context_menu: needs `item_id:`, `item:` or `key:`", false},
        {R"({"op":"context_menu","id":"root-less"})", R"(no element "root-less")", true},
    };
    for (const Case& c : refusals) expect_failure(run(c.step), c.error, c.retryable);
    tree_->set_context_menu_handler(owner, nullptr);
    expect_failure(run(R"({"op":"context_menu","id":"child","item":"Share"})"),
                   R"(context_menu "child": the element has no menu)", true);
    EXPECT_EQ(ran.size(), 2u);
}

// One step keeps the UI thread until its events are sent: counts far past any script's are refused
// before anything is sent, and the largest allowed count still runs.
TEST_F(TreeExecutorTest, OneStepSendsABoundedNumberOfEvents) {
    element("pad", {0, 0, 40, 40});
    struct Case {
        const char* step;
        const char* error;
    };
    const Case refusals[] = {
        {R"({"op":"tap","id":"pad","repeat":4294967295})",
         "tap: repeat 4294967295 is over the limit of 1000 taps per step"},
        {R"({"op":"drag","id":"pad","from":[0,0],"to":[9,9],"steps":4294967295})",
         "drag: steps 4294967295 is over the limit of 1000 events per step"},
        {R"({"op":"pan","id":"pad","by":[9,9],"steps":1001})",
         "pan: steps 1001 is over the limit of 1000 events per step"},
        {R"({"op":"pinch","id":"pad","scale":2,"steps":4294967295})",
         "pinch: steps 4294967295 is over the limit of 1000 events per step"},
        {R"({"op":"rotate","id":"pad","rotation":90,"steps":4294967295})",
         "rotate: steps 4294967295 is over the limit of 1000 events per step"},
    };
    for (const Case& c : refusals) expect_failure(run(c.step), c.error, false);
    EXPECT_TRUE(sent_.empty());

    EXPECT_TRUE(run(R"({"op":"pan","id":"pad","by":[9,9],"steps":1000})").ok);
    EXPECT_EQ(sent_.size(), 1002u);
    sent_.clear();
    EXPECT_TRUE(run(R"({"op":"tap","id":"pad","repeat":1000})").ok);
    EXPECT_EQ(sent_.size(), 2000u);
}

TEST_F(TreeExecutorTest, FrameDisplayAndNativeAssertionsReportWhatTheToolkitCannotRead) {
    NodeId box = element("box", {10, 20, 101, 40});
    element("anchor", {4, 8, 10, 10});
    // A passing check names the frame it compared, and that the view's own was not there to read.
    const qel_script_protocol::Json unread_frame = {
        {"height", 40.0}, {"unread", {"frame"}}, {"width", 101.0}, {"x", 10.0}, {"y", 20.0}};
    Response plain = run(R"({"op":"assert_frame","id":"box"})");
    EXPECT_TRUE(plain.ok);
    EXPECT_EQ(plain.data, unread_frame);
    EXPECT_TRUE(run(R"({"op":"assert_frame","id":"box","width":100,"x":6,"y":12,"relative_to":"anchor"})").ok);
    tree_->set_frame(box, {10, 20, 101.5, 40});
    expect_failure(run(R"({"op":"assert_frame","id":"box","width":100,"height":38.5})"),
                   R"("box": Qel width 101.5 ≠ 100; Qel height 40.0 ≠ 38.5)", true);

    expect_failure(run(R"({"op":"assert_displayed","id":"nowhere","background":"red"})"),
                   R"(assert_displayed: "red" is not #rrggbb)", false);
    // What the toolkit cannot read was never compared: the check fails and names it, once.
    expect_failure(run(R"({"op":"assert_displayed","id":"box","tx":1,"ty":2,"opacity":1})"),
                   R"("box": displayed opacity cannot be read; displayed translation cannot be read)", false);

    // A native control reports its state; an element without one can answer none of the checks.
    NodeId layout = tree_->create_element("qel.container", {}, {}, {}, false, false, {}, {});
    tree_->append_child(root_, layout);
    tree_->set_element_id(layout, "layout");
    Response bare = run(R"({"op":"assert_native","id":"layout","checked":true,"enabled":true})");
    expect_failure(bare, R"("layout": native checked cannot be read; native enabled cannot be read)", true);
    EXPECT_EQ(bare.data, (qel_script_protocol::Json{{"unread", {"checked", "enabled"}}}));
    EXPECT_EQ(run(R"({"op":"assert_native","id":"box","enabled":true})"), Response::success());
    tree_->set_enabled(box, false);
    expect_failure(run(R"({"op":"assert_native","id":"box","enabled":true})"),
                   R"("box": Qel has enabled=false, expected true)", true);

    // The native control's own state is compared, not the framework's record of the element.
    tree_->set_enabled(box, true);
    qel_core::tree::NativeSnapshot shown;
    shown.text = "second";
    shown.on = false;
    shown.number = 3;
    tree_->set_control_state(box, shown);
    expect_failure(run(R"({"op":"assert_native","id":"box","text":"first","checked":true})"),
                   R"("box": native text "second" ≠ expected "first"; native checked false ≠ expected true)", true);
    EXPECT_EQ(run(R"({"op":"assert_native","id":"box","text":"second","number":3,"checked":false})"),
              Response::success());
}

// A check compares every expectation it is given: a drawn size is what the window leaves of the
// element on screen, and a role is the one assistive technology is told.
TEST_F(TreeExecutorTest, DisplayedAndNativeChecksCompareWhatTheyAreGiven) {
    NodeId tile = element("tile", {10, 1002, 120, 80});
    auto drawn_at = [&](double y) {
        qel_core::tree::ViewBounds bounds;
        bounds.rect = {10, y, 120, 80};
        bounds.content_on_surface = qel_core::tree::Point{0, 37};
        bounds.surface_size = qel_core::tree::Point{800, 723};
        tree_->displayed[tile.to_u64()] = bounds;
    };
    struct Case {
        double y;
        const char* step;
        const char* error;  // nullptr: passes
    };
    const Case cases[] = {
        // Below the bottom of a 723-high window whose content begins 37 down: nothing of it shows.
        {1002, R"({"op":"assert_displayed","id":"tile","height":80})",
         R"("tile": displayed frame 0.000 ≠ expected 80.000 ±1)"},
        {1002, R"({"op":"assert_displayed","id":"tile","width":120})",
         R"("tile": displayed frame 0.000 ≠ expected 120.000 ±1)"},
        {100, R"({"op":"assert_displayed","id":"tile","width":120,"height":80})", nullptr},
        // Across the bottom edge (686 of content is on screen): the part inside.
        {646, R"({"op":"assert_displayed","id":"tile","height":40})", nullptr},
        {646, R"({"op":"assert_displayed","id":"tile","height":80})",
         R"("tile": displayed frame 40.000 ≠ expected 80.000 ±1)"},
        // Above the top of the surface.
        {-200, R"({"op":"assert_displayed","id":"tile","height":80})",
         R"("tile": displayed frame 0.000 ≠ expected 80.000 ±1)"},
    };
    for (const Case& c : cases) {
        drawn_at(c.y);
        if (c.error == nullptr) {
            EXPECT_EQ(run(c.step), Response::success()) << c.step << " at " << c.y;
        } else {
            expect_failure(run(c.step), c.error, false);
        }
    }

    tree_->native_accessibility["tile"] = {"tile", qel_spec::AccessibleRole::Button, 0, "Play", {}, {}, false};
    EXPECT_EQ(run(R"({"op":"assert_native","id":"tile","role":"button"})"), Response::success());
    EXPECT_EQ(run(R"({"op":"assert_native","id":"tile","role":"Button"})"), Response::success());
    expect_failure(run(R"({"op":"assert_native","id":"tile","role":"slider"})"),
                   R"("tile": native role button ≠ expected slider)", true);
    expect_failure(run(R"({"op":"assert_native","id":"tile","role":"knob"})"), R"(assert_native: "knob" is no role)",
                   false);
    // A role that cannot be read back (accessibility switched off) fails the check: any role would
    // pass unseen otherwise.
    NodeId plain = element("plain", {0, 0, 40, 20});
    for (const char* role : {"button", "slider", "switch"}) {
        expect_failure(run(std::string(R"({"op":"assert_native","id":"plain","role":")") + role + "\"}"),
                       R"("plain": native role cannot be read)", true);
    }
    // A mismatch and an unread field are both told.
    qel_core::tree::NativeSnapshot going;
    going.text = "Go";
    tree_->set_control_state(plain, going);
    expect_failure(run(R"({"op":"assert_native","id":"plain","text":"Stop","role":"button"})"),
                   R"("plain": native text "Go" ≠ expected "Stop"; native role cannot be read)", true);
}

// Visible is what a person sees, read where the element is drawn: a wrapper that carries the id and
// no control of its own reads its drawn view's presence, and an element scrolled out of what its
// window shows or not on the screen at all is not visible. Only an element no view draws is unread.
TEST_F(TreeExecutorTest, NativeVisibilityIsWhatThePersonSeesWhereTheElementIsDrawn) {
    NodeId tile = tree_->create_element("qel.container", {}, {}, {}, false, false, {}, {});
    tree_->append_child(root_, tile);
    tree_->set_element_id(tile, "tile");
    NodeId box = element("box", {0, 0, 40, 20});
    struct Case {
        const char* what;
        NodeId node;
        std::optional<qel_core::tree::ScreenPresence> presence;
        const char* step;
        const char* error;  // nullptr: passes
    };
    auto presence = [](bool shown, bool inside) {
        qel_core::tree::ScreenPresence out;
        out.shown = shown;
        out.inside = inside;
        out.placed = true;
        return out;
    };
    const qel_core::tree::ScreenPresence seen = presence(true, true);
    const qel_core::tree::ScreenPresence scrolled_away = presence(true, false);
    const qel_core::tree::ScreenPresence unshown = presence(false, true);
    const Case cases[] = {
        {"a drawn wrapper", tile, seen, R"({"op":"assert_native","id":"tile","visible":true})", nullptr},
        {"a drawn wrapper", tile, seen, R"({"op":"assert_native","id":"tile","visible":false})",
         R"("tile": native visible true ≠ expected false)"},
        {"a wrapper scrolled away", tile, scrolled_away, R"({"op":"assert_native","id":"tile","visible":true})",
         R"("tile": native visible false ≠ expected true)"},
        {"a wrapper scrolled away", tile, scrolled_away, R"({"op":"assert_native","id":"tile","visible":false})",
         nullptr},
        {"a control not on the screen", box, unshown, R"({"op":"assert_native","id":"box","visible":true})",
         R"("box": native visible false ≠ expected true)"},
        {"a control not on the screen", box, unshown, R"({"op":"assert_native","id":"box","visible":false})", nullptr},
        {"a drawn control", box, seen, R"({"op":"assert_native","id":"box","visible":true,"enabled":true})", nullptr},
        {"nothing that draws it", tile, std::nullopt, R"({"op":"assert_native","id":"tile","visible":true})",
         R"("tile": native visible cannot be read)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.step);
        tree_->presences.clear();
        if (c.presence) tree_->presences[c.node.to_u64()] = *c.presence;
        if (c.error == nullptr) {
            EXPECT_EQ(run(c.step), Response::success());
        } else {
            expect_failure(run(c.step), c.error, true);
        }
    }
}

TEST_F(TreeExecutorTest, AccessibilityAuditWantsANameOnEveryShownControl) {
    NodeId named = element("named", {0, 0, 40, 20});
    qel_core::Accessibility label;
    label.label = "Play";
    tree_->set_accessibility(named, label);
    element("bare", {0, 0, 40, 20});
    NodeId canvas = tree_->create_element("qel.canvas", {}, {}, {}, true, false, {}, {});
    tree_->append_child(root_, canvas);
    tree_->set_element_id(canvas, "tile");
    tree_->enable_gesture(canvas, qel_core::gesture::GestureKind::Tap, true);
    NodeId picture = tree_->create_element("qel.canvas", {}, {}, {}, true, false, {}, {});
    tree_->append_child(root_, picture);
    tree_->set_element_id(picture, "picture");

    expect_failure(run(R"({"op":"a11y_audit"})"), "a11y_audit: bare: no accessible name; tile: no accessible name",
                   false);
    EXPECT_EQ(run(R"({"op":"a11y_audit","id":"named"})"), Response::success());
    EXPECT_EQ(run(R"({"op":"a11y_audit","id":"picture"})"), Response::success());  // not interactive
    expect_failure(run(R"({"op":"a11y_audit","id":"ghost"})"), R"(a11y_audit: no element "ghost")", true);
    tree_->set_visible(tree_->find_by_id("bare").value(), false);
    tree_->set_accessibility(canvas, label);
    EXPECT_EQ(run(R"({"op":"a11y_audit"})"), Response::success());
}

// The audit compares what the native layer exposes with what the tree declared: the identifier
// always, the role, label, value and hint where they were declared. The name read out carries the
// value after the label, unless the view shows a value of its own, read as a number; the hint is
// the description. Probes that cannot be read back, or of elements not shown, say nothing.
TEST_F(TreeExecutorTest, AccessibilityAuditComparesTheNativeLayerWithTheTree) {
    using qel_core::tree::AccessibleFacts;
    using qel_spec::AccessibleRole;
    using Text = std::optional<std::string>;
    struct Planted {
        const char* id;
        AccessibleRole role;
        std::uint8_t level;
        Text value;
        Text hint;
        AccessibleFacts native;
    };
    auto exposed = [](const char* id, AccessibleRole role, Text name, Text value = {}, Text hint = {},
                      bool own_value = false, std::uint8_t level = 0) {
        return AccessibleFacts{id, role, level, std::move(name), std::move(value), std::move(hint), own_value};
    };
    const Planted planted[] = {
        // Headings match whatever their levels.
        {"title",
         AccessibleRole::Heading,
         2,
         {},
         {},
         exposed("title", AccessibleRole::Heading, "Named", {}, {}, false, 1)},
        {"play", AccessibleRole::Button, 0, {}, {}, exposed("play", AccessibleRole::Switch, "Named")},
        {"score", AccessibleRole::None, 0, {}, {}, exposed("score", AccessibleRole::None, {})},
        // The value read after the label, once with it and once lost.
        {"best", AccessibleRole::None, 0, "3", {}, exposed("best", AccessibleRole::None, "Named 3")},
        {"level", AccessibleRole::None, 0, "3", {}, exposed("level", AccessibleRole::None, "Named")},
        {"moves", AccessibleRole::None, 0, "3", {}, exposed("moves", AccessibleRole::None, "Named 4")},
        // A view with a value of its own is named by the label and read by its number.
        {"volume",
         AccessibleRole::Slider,
         0,
         "40",
         {},
         exposed("volume", AccessibleRole::Slider, "Named", "40", {}, true)},
        {"speed",
         AccessibleRole::Slider,
         0,
         "40",
         {},
         exposed("speed", AccessibleRole::Slider, "Named", "41", {}, true)},
        // The hint is the description.
        {"card",
         AccessibleRole::None,
         0,
         {},
         "The word for Player 1",
         exposed("card", AccessibleRole::None, "Named", {}, "The word for Player 1")},
        {"blank",
         AccessibleRole::None,
         0,
         {},
         "The word for Player 1",
         exposed("blank", AccessibleRole::None, "Named")},
        {"plain", AccessibleRole::None, 0, {}, {}, exposed("GtkButton", AccessibleRole::Button, "Named")},
        // A declared role of none is not compared; a view that kept the generic role where one was
        // declared is a finding.
        {"loose", AccessibleRole::Slider, 0, {}, {}, exposed("loose", AccessibleRole::None, "Named")},
    };
    for (const Planted& each : planted) {
        NodeId node = element(each.id, {0, 0, 40, 20});
        qel_core::Accessibility record;
        record.label = "Named";
        record.role_kind = each.role;
        record.role_level = each.level;
        record.value = each.value;
        record.hint = each.hint;
        tree_->set_accessibility(node, record);
        tree_->native_accessibility[each.id] = each.native;
    }
    // Not read back natively, or hidden: skipped however far it is from what the tree declared.
    NodeId unread = element("unread", {0, 0, 40, 20});
    qel_core::Accessibility unread_record;
    unread_record.label = "Unread";
    tree_->set_accessibility(unread, unread_record);
    NodeId hidden = element("hidden", {0, 0, 40, 20});
    tree_->set_accessibility(hidden, unread_record);
    tree_->native_accessibility["hidden"] = AccessibleFacts{};
    tree_->set_visible(hidden, false);

    expect_failure(run(R"({"op":"a11y_audit"})"),
                   "a11y_audit: play: role Toggle ≠ expected Button; "
                   R"(score: label None ≠ expected "Named"; )"
                   R"(level: value None ≠ expected "3" (read after the label "Named"); )"
                   R"(moves: label Some("Named 4") ≠ expected "Named 3"; )"
                   R"(speed: value Some("41") ≠ expected "40"; )"
                   R"(blank: hint None ≠ expected "The word for Player 1"; )"
                   R"(plain: native identifier Some("GtkButton") ≠ "plain"; loose: role None ≠ expected Slider)",
                   false);
    for (const char* passes : {"title", "best", "volume", "card", "unread"}) {
        SCOPED_TRACE(passes);
        EXPECT_EQ(run(std::string(R"({"op":"a11y_audit","id":")") + passes + "\"}"), Response::success());
    }
    // An element the tree holds but lists no probe for is not there for the audit.
    NodeId layout = tree_->create_element("qel.layout", {}, {}, {}, false, false, {}, {});
    tree_->append_child(root_, layout);
    tree_->set_element_id(layout, "wrapper");
    expect_failure(run(R"({"op":"a11y_audit","id":"wrapper"})"), R"(a11y_audit: no element "wrapper")", true);
}

TEST_F(TreeExecutorTest, SizeClassAndResizeNameTheirClasses) {
    struct Case {
        const char* step;
        const char* error;
    };
    const Case cases[] = {
        {R"({"op":"size_class","width":"Large"})",
         R"(size_class: unknown width "Large" (auto|compact|medium|expanded|large|extra-large))"},
        {R"({"op":"size_class","width":"large","height":"tall"})",
         R"(size_class: unknown height "tall" (compact|medium|expanded))"},
    };
    for (const Case& c : cases) expect_failure(run(c.step), c.error, false);
    EXPECT_EQ(run(R"({"op":"size_class","width":"auto","height":"tall"})"), Response::success());
    EXPECT_EQ(run(R"({"op":"resize","width":900})"), Response::success());
    // With no window reporting its size the class never matches; the message names the class the
    // requested width falls in.
    const std::pair<const char*, const char*> widths[] = {
        {"839.9", "Medium"}, {"840", "Expanded"}, {"1600", "ExtraLarge"}, {"599", "Compact"}};
    for (const auto& [width, expected] : widths) {
        const std::string step = std::string(R"({"op":"resize","height":700,"width":)") + width + "}";
        expect_failure(run(step),
                       std::string("resize to ") + width + "x700 wants width " + expected +
                           ", window reports None (a width within a few points of a breakpoint can fall "
                           "the other side of it once safe-area insets come out — aim for mid-bucket)",
                       true);
    }
}

TEST_F(TreeExecutorTest, FocusStopsWaitingForAToolkitThatNeverConfirms) {
    element("field", {0, 0, 40, 20});
    for (int attempt = 0; attempt < 10; ++attempt) {
        expect_failure(run(R"({"op":"focus","id":"field"})"),
                       R"("field": waiting for the toolkit to report focused=true)", true);
    }
    EXPECT_EQ(run(R"({"op":"focus","id":"field"})"), Response::success());
    expect_failure(run(R"({"op":"focus","id":"field"})"), R"("field": waiting for the toolkit to report focused=true)",
                   true);
    expect_failure(run(R"({"op":"assert_focused","id":"field"})"),
                   R"("field": expected focused=true, found focused=false)", true);
    EXPECT_EQ(run(R"({"op":"assert_focused","id":"field","focused":false})"), Response::success());
}

TEST_F(TreeExecutorTest, RowAndDialogStepsSayWhatIsMissing) {
    element("plain", {0, 0, 40, 20});
    struct Case {
        const char* step;
        const char* error;
        bool retryable;
    };
    const Case cases[] = {
        {R"({"op":"expand","id":"plain","row":"3"})", R"(expand "plain": no tree at this node)", false},
        {R"({"op":"tree_move","id":"plain","row":"3"})", R"(tree_move "plain": no tree at this node)", false},
        {R"({"op":"swipe_row","id":"plain","row":0,"edge":"Leading"})",
         R"(swipe_row "plain": edge "Leading" (leading|trailing))", false},
        {R"({"op":"web_eval","id":"plain","script":"1"})",
         R"(web_eval "plain": not a web view (or no webview piece registered an evaluator))", false},
        {R"({"op":"assert_presented"})", "no modal presented", true},
        {R"({"op":"respond","dismiss":true})", "no modal to respond to", true},
        {R"({"op":"menu"})", "menu: needs `id:`, `item:` or `key:`", false},
        {R"({"op":"menu","item":"Nothing"})", R"(menu: no item "Nothing")", true},
        {R"({"op":"toolbar","item":"missing"})", R"(toolbar: no item "missing")", true},
    };
    for (const Case& c : cases) expect_failure(run(c.step), c.error, c.retryable);
    EXPECT_EQ(run(R"(["assert_not_presented"])"), Response::success());
}

}  // namespace
