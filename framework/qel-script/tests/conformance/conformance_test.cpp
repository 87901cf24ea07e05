// The conformance runner on a recorded element tree with a scripted step executor: how test
// actions become steps, how the driver retries and records, and what the run reports. Timers are
// fired by the test, never waited for.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <utility>

#include "qel_core/tasks/local_tasks.hpp"
#include "qel_reactive/poster.hpp"
#include "qel_script/base64.hpp"
#include "qel_script/conformance.hpp"
#include "qel_script/executor.hpp"
#include "qel_test/recording_tree.hpp"

namespace {

namespace conf = qel_script::conformance;
namespace act = qel_script::conformance::action;
namespace proto = qel_script_protocol;
using conf::TestAction;
using conf::TestResult;
using qel_script::Response;

// The UI loop of these tests: posted work waits until the test runs it, and each delayed task
// waits until the test fires it (whether due or not).
class FiredLoop {
public:
    static FiredLoop& fresh() {
        static FiredLoop* loop = [] {
            auto* made = new FiredLoop();
            qel_reactive::install_main_poster([made](qel_reactive::Task task) {
                std::lock_guard lock(made->mutex_);
                made->posted_.push_back(std::move(task));
            });
            qel_reactive::install_delayed_poster([made](std::uint32_t delay, qel_reactive::Task task) {
                std::lock_guard lock(made->mutex_);
                made->timers_.emplace_back(delay, std::move(task));
                made->delays_.push_back(delay);
            });
            return made;
        }();
        std::lock_guard lock(loop->mutex_);
        loop->posted_.clear();
        loop->timers_.clear();
        loop->delays_.clear();
        return *loop;
    }

    void run_posted() {
        for (;;) {
            qel_reactive::Task task;
            {
                std::lock_guard lock(mutex_);
                if (posted_.empty()) return;
                task = std::move(posted_.front());
                posted_.pop_front();
            }
            task();
        }
    }

    // Fires the timers of at most `limit_ms` (all by default) and runs what they wake, until none
    // of them is left; answers whether one fired.
    bool fire(std::uint32_t limit_ms = std::numeric_limits<std::uint32_t>::max()) {
        bool fired = false;
        for (;;) {
            run_posted();
            std::optional<qel_reactive::Task> due;
            {
                std::lock_guard lock(mutex_);
                for (auto it = timers_.begin(); it != timers_.end(); ++it) {
                    if (it->first <= limit_ms) {
                        due = std::move(it->second);
                        timers_.erase(it);
                        break;
                    }
                }
            }
            if (!due) return fired;
            (*due)();
            fired = true;
        }
    }

    std::vector<std::uint32_t> delays() {
        std::lock_guard lock(mutex_);
        return delays_;
    }

private:
    std::mutex mutex_;
    std::deque<qel_reactive::Task> posted_;
    std::deque<std::pair<std::uint32_t, qel_reactive::Task>> timers_;
    std::vector<std::uint32_t> delays_;
};

// Answers steps as the test says and remembers each one it was given.
class ScriptedSteps final : public qel_script::StepExecutor {
public:
    std::function<Response(const proto::Step&)> answer = [](const proto::Step&) { return Response::success(); };
    std::vector<std::string> steps;
    std::vector<std::uint32_t> requests;

    Response execute(proto::Step step, std::uint32_t request) override {
        steps.push_back(proto::compact_text(step.to_json()));
        requests.push_back(request);
        return answer(step);
    }
};

qel_core::present::Future<> keep_outcome(conf::PendingResult pending, std::shared_ptr<std::optional<TestResult>> out) {
    *out = co_await std::move(pending);
}

// Starts `pending` as a task; the slot fills when it ends.
std::shared_ptr<std::optional<TestResult>> start(conf::PendingResult pending) {
    auto out = std::make_shared<std::optional<TestResult>>();
    EXPECT_NE(qel_core::present::spawn(keep_outcome(std::move(pending), out)), 0u);
    return out;
}

class ConformanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree_ = &qel_test::RecordingTree::install();
        loop_ = &FiredLoop::fresh();
        steps_ = std::make_shared<ScriptedSteps>();
        qel_script::set_step_executor(steps_);
    }
    void TearDown() override { qel_script::set_step_executor(nullptr); }

    qel_test::RecordingTree* tree_ = nullptr;
    FiredLoop* loop_ = nullptr;
    std::shared_ptr<ScriptedSteps> steps_;
};

Response retry_with(std::string text, bool fast = false) {
    Response reply = Response::failure(std::move(text), true);
    reply.retry_fast = fast;
    return reply;
}

// Actions into steps ------------------------------------------------------------------------------

TEST(TestActionTest, TranslatesIntoTheStepObjectsADriverWouldSend) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    act::AssertDisplayed displayed;
    displayed.id = "card";
    displayed.background = std::array<double, 3>{1.0, 0.5, 0.0};
    act::AssertNative native;
    native.id = "field";
    native.text = "Hi";
    const std::vector<std::tuple<TestAction, std::string, std::string>> cases = {
        {act::Shot{"start"}, R"({"in_process":true,"name":"start","op":"screenshot"})", "shot start"},
        {act::Press{"knob", true}, R"({"id":"knob","op":"press","release":false})", "press knob"},
        {act::Press{"knob", false}, R"({"id":"knob","op":"press","release":true})", "press knob"},
        {act::ScrollTo{"list", ""}, R"({"id":"list","op":"scroll_to"})", "scroll_to list"},
        {act::ScrollTo{"list", "bottom"}, R"({"edge":"bottom","id":"list","op":"scroll_to"})", "scroll_to list"},
        {act::Respond{}, R"({"dismiss":true,"op":"respond"})", "respond"},
        {act::Respond{1}, R"({"button":1,"op":"respond"})", "respond"},
        {act::SwipeRow{"mail", 2, 1, false}, R"({"action":1,"edge":"trailing","id":"mail","op":"swipe_row","row":2})",
         "swipe_row mail"},
        {act::DialogMode{true}, R"({"mode":"scripted","op":"dialog_mode"})", "dialog_mode"},
        {act::DialogMode{false}, R"({"mode":"native","op":"dialog_mode"})", "dialog_mode"},
        {act::Hover{"link", std::nullopt}, R"({"at":null,"id":"link","op":"hover"})", "hover link"},
        {act::HoverLeave{"link"}, R"({"id":"link","leave":true,"op":"hover"})", "hover link"},
        {act::Key{"Enter", std::nullopt}, R"({"id":null,"key":"Enter","op":"key"})", "key Enter"},
        {act::Expand{"files", "docs", true}, R"({"expanded":true,"id":"files","op":"expand","row":"docs"})",
         "expand files docs"},
        {act::TreeMove{"files", "docs", std::nullopt, 0},
         R"({"id":"files","index":0,"op":"tree_move","parent":null,"row":"docs"})", "tree_move files docs"},
        {act::ContextMenu{"row", "copy"}, R"({"id":"row","item":"copy","op":"context_menu"})", "context_menu row copy"},
        {displayed,
         R"({"background":"#ff8000","height":null,"id":"card","op":"assert_displayed","opacity":null,)"
         R"("tolerance":null,"tx":null,"ty":null,"width":null})",
         "assert_displayed card"},
        {native,
         R"({"checked":null,"enabled":null,"id":"field","number":null,"op":"assert_native","text":"Hi",)"
         R"("visible":null})",
         "assert_native field"},
        {act::Drag{"board", {1, 2}, {3, nan}}, R"({"from":[1.0,2.0],"id":"board","op":"drag","to":[3.0,null]})",
         "drag board"},
        {act::A11yAudit{}, R"({"id":null,"op":"a11y_audit"})", "a11y_audit"},
        {act::WaitIdle{}, R"({"op":"wait_idle"})", "wait_idle"},
    };
    for (const auto& [action, object, description] : cases) {
        EXPECT_EQ(proto::compact_text(conf::step_object(action)), object);
        EXPECT_EQ(conf::describe(action), description);
    }
    // Each decodes as a step, except the drag whose required point holds a number that is not finite.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const TestAction& action = std::get<0>(cases[i]);
        if (std::holds_alternative<act::Drag>(action)) continue;
        std::expected<proto::Step, std::string> step = conf::to_step(action);
        EXPECT_TRUE(step.has_value()) << std::get<1>(cases[i]) << ": " << step.error();
    }
    std::expected<proto::Step, std::string> shot = conf::to_step(act::Shot{"start"});
    ASSERT_TRUE(shot.has_value());
    ASSERT_NE(shot->as<proto::Screenshot>(), nullptr);
    EXPECT_TRUE(shot->as<proto::Screenshot>()->in_process);
}

TEST(TestActionTest, ANumberThatIsNotFiniteFailsWithTheActionsDescription) {
    for (double value : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        std::expected<proto::Step, std::string> step = conf::to_step(act::SetValue{"volume", value});
        ASSERT_FALSE(step.has_value());
        EXPECT_TRUE(step.error().starts_with("set_value volume: ")) << step.error();
        EXPECT_GT(step.error().size(), std::string("set_value volume: ").size());
    }
    // An optional number that is not finite is simply absent.
    act::AssertFrame frame;
    frame.id = "box";
    frame.width = std::numeric_limits<double>::infinity();
    std::expected<proto::Step, std::string> step = conf::to_step(frame);
    ASSERT_TRUE(step.has_value()) << step.error();
    EXPECT_EQ(step->as<proto::AssertFrame>()->width, std::nullopt);
}

TEST(TestActionTest, HexColourClampsAndRoundsEachChannel) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(conf::hex_color(1.0, 0.5, 0.0), "#ff8000");
    EXPECT_EQ(conf::hex_color(-0.2, 2.0, nan), "#00ff00");
    EXPECT_EQ(conf::hex_color(1.0 / 255 * 10.5, 0, 0), "#0b0000");
}

// Name patterns and the report --------------------------------------------------------------------

TEST(ConformanceNamesTest, PatternsSelectByPrefixPiecesAndSuffix) {
    struct Case {
        std::vector<std::string> patterns;
        std::string name;
        bool selected;
    };
    const std::vector<Case> cases = {
        {{}, "anything", true},
        {{"*"}, "dark-mode", true},
        {{"dark*"}, "dark-mode", true},
        {{"dark*"}, "mode-dark", false},
        {{"*mode"}, "dark-mode", true},
        {{"*mode"}, "mode-dark", false},
        {{"a*b*c"}, "a-x-b-y-c", true},
        {{"a*b*c"}, "a-x-c-y-b", false},
        {{"a*a"}, "a", false},
        {{"a*a"}, "aa", true},
        {{"dark-mode"}, "dark-mode", true},
        {{"dark-mode"}, "dark-mode-2", false},
        {{"Dark*"}, "dark-mode", false},
        {{"nothing", "dark*"}, "dark-mode", true},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(conf::name_matches(each.patterns, each.name), each.selected)
            << ::testing::PrintToString(each.patterns) << " on " << each.name;
    }
}

TEST(ConformanceNamesTest, ReportKeysComeInByteOrderAndAbsentOnesAreLeftOut) {
    conf::TestReport report;
    report.caps = {{"Tree", "-"}, {"Announce", "N"}};
    conf::CaseResult skipped;
    skipped.name = "a";
    skipped.kind = "gui";
    skipped.verdict = "skip";
    skipped.proves = {"kind:x"};
    skipped.reason = "Cap::Tree is Unsupported on this toolkit";
    conf::CaseResult failed;
    failed.name = "b";
    failed.kind = "headless";
    failed.verdict = "fail";
    failed.shots = {"failed"};
    failed.native_unread = {"x text"};
    failed.message = "tap x: no";
    failed.ms = 12;
    report.tests = {skipped, failed};
    report.shots = {{"b", "failed", "AAEC"}};
    EXPECT_EQ(proto::compact_text(conf::report_json(report)),
              R"({"caps":{"Announce":"N","Tree":"-"},"shots":[{"name":"failed","png_base64":"AAEC","test":"b"}],)"
              R"("tests":[{"kind":"gui","ms":0,"name":"a","proves":["kind:x"],)"
              R"("reason":"Cap::Tree is Unsupported on this toolkit","shots":[],"verdict":"skip"},)"
              R"({"kind":"headless","message":"tap x: no","ms":12,"name":"b","native_unread":["x text"],)"
              R"("proves":[],"shots":["failed"],"verdict":"fail"}]})");
}

// The driver -------------------------------------------------------------------------------------

TEST_F(ConformanceTest, AStepThatMayPassLaterIsRetriedWithOneRequestNumber) {
    int attempts = 0;
    steps_->answer = [&](const proto::Step&) {
        return ++attempts <= 3 ? retry_with("no element \"late\"") : Response::success();
    };
    auto record = std::make_shared<conf::DriverRecord>();
    auto outcome = start(conf::run_action(act::Tap{"late"}, record));
    EXPECT_FALSE(outcome->has_value());
    loop_->fire();
    ASSERT_TRUE(outcome->has_value());
    EXPECT_TRUE(outcome->value().has_value());
    EXPECT_EQ(attempts, 4);
    EXPECT_EQ(loop_->delays(), (std::vector<std::uint32_t>{100, 100, 100}));
    ASSERT_EQ(steps_->requests.size(), 4u);
    for (std::uint32_t request : steps_->requests) EXPECT_EQ(request, steps_->requests.front());

    // A reply that asks for a fast retry is retried after 16 ms.
    loop_ = &FiredLoop::fresh();
    attempts = 0;
    steps_->answer = [&](const proto::Step&) {
        return ++attempts == 1 ? retry_with("settling", true) : Response::success();
    };
    outcome = start(conf::run_action(act::Tap{"late"}, record));
    loop_->fire();
    EXPECT_EQ(loop_->delays(), (std::vector<std::uint32_t>{16}));
}

TEST_F(ConformanceTest, FailuresNameTheActionAndRetriesEndAfterFiveSeconds) {
    // Never there: 50 waits of 100 ms, then the last reply's text.
    steps_->answer = [](const proto::Step&) { return retry_with("no element \"ghost\""); };
    auto record = std::make_shared<conf::DriverRecord>();
    auto outcome = start(conf::run_action(act::Tap{"ghost"}, record));
    loop_->fire();
    ASSERT_TRUE(outcome->has_value());
    EXPECT_EQ(outcome->value(), TestResult(std::unexpected(std::string("tap ghost: no element \"ghost\""))));
    EXPECT_EQ(steps_->steps.size(), 51u);

    // A final failure ends at once; a reply without a text reads "failed".
    struct Case {
        Response reply;
        std::string message;
    };
    const std::vector<Case> cases = {
        {Response::failure("key: phase must be down, repeat or up", false),
         "key ArrowUp: key: phase must be down, repeat or up"},
        {Response{}, "key ArrowUp: failed"},
    };
    for (const Case& each : cases) {
        steps_->steps.clear();
        steps_->answer = [&](const proto::Step&) { return each.reply; };
        outcome = start(conf::run_action(act::KeyPhase{"ArrowUp", "sideways", std::nullopt}, record));
        ASSERT_TRUE(outcome->has_value());
        EXPECT_EQ(outcome->value(), TestResult(std::unexpected(each.message)));
        EXPECT_EQ(steps_->steps.size(), 1u);
    }

    // An action that does not translate never reaches the executor.
    steps_->steps.clear();
    outcome = start(conf::run_action(act::SetValue{"volume", std::numeric_limits<double>::infinity()}, record));
    ASSERT_TRUE(outcome->has_value());
    ASSERT_FALSE(outcome->value().has_value());
    EXPECT_TRUE(outcome->value().error().starts_with("set_value volume: "));
    EXPECT_TRUE(steps_->steps.empty());
}

TEST_F(ConformanceTest, TextAndValueAssertionsAreCheckedOnTheNativeWidgetToo) {
    steps_->answer = [](const proto::Step& step) {
        if (step.op == proto::Op::AssertNative) return Response::failure("native text \"Hello\" differs", false);
        return Response::success();
    };
    auto record = std::make_shared<conf::DriverRecord>();
    auto outcome = start(conf::run_action(act::AssertText{"greeting", "Hi"}, record));
    ASSERT_TRUE(outcome->has_value());
    EXPECT_EQ(outcome->value(),
              TestResult(std::unexpected(std::string("assert_native greeting: native text \"Hello\" differs"))));
    ASSERT_EQ(steps_->steps.size(), 2u);
    EXPECT_EQ(steps_->steps[1], R"({"checked":null,"enabled":null,"id":"greeting","number":null,"op":"assert_native",)"
                                R"("role":null,"text":"Hi","visible":null})");

    steps_->steps.clear();
    steps_->answer = [](const proto::Step&) { return Response::success(); };
    outcome = start(conf::run_action(act::AssertValueBool{"wifi", true}, record));
    EXPECT_EQ(outcome->value(), TestResult{});
    ASSERT_EQ(steps_->steps.size(), 2u);
    EXPECT_EQ(steps_->steps[1], R"({"checked":true,"enabled":null,"id":"wifi","number":null,"op":"assert_native",)"
                                R"("role":null,"text":null,"visible":null})");

    // Other actions are not followed up.
    steps_->steps.clear();
    outcome = start(conf::run_action(act::Tap{"wifi"}, record));
    EXPECT_EQ(steps_->steps.size(), 1u);
}

TEST_F(ConformanceTest, APauseWaitsOnTheDelayServiceAndIsNeverAStep) {
    auto record = std::make_shared<conf::DriverRecord>();
    auto negative = start(conf::run_action(act::Pause{-1}, record));
    EXPECT_TRUE(negative->has_value());
    EXPECT_TRUE(loop_->delays().empty());

    auto quarter = start(conf::run_action(act::Pause{0.25}, record));
    EXPECT_FALSE(quarter->has_value());
    EXPECT_EQ(loop_->delays(), (std::vector<std::uint32_t>{250}));
    loop_->fire();
    EXPECT_TRUE(quarter->has_value());
    EXPECT_TRUE(steps_->steps.empty());
}

TEST_F(ConformanceTest, ShotsAndUnreadNativePropertiesAreRecorded) {
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G'};
    steps_->answer = [&](const proto::Step& step) {
        Response reply = Response::success();
        if (const auto* shot = step.as<proto::Screenshot>(); shot && shot->name == "with-image") {
            reply.png_base64 = qel_script::base64_encode(png);
        }
        if (step.op == proto::Op::AssertNative) {
            reply.data = proto::Json{{"unread", proto::Json::array({"text", 3, "checked"})}};
        }
        if (step.op == proto::Op::SamplePixel) reply.data = proto::Json{{"unread", "pixel"}};
        return reply;
    };
    auto record = std::make_shared<conf::DriverRecord>();
    act::AssertNative check;
    check.id = "field";
    check.text = "x";
    TestAction native = check;
    for (TestAction action : {TestAction(act::Shot{"with-image"}), TestAction(act::Shot{"unsupported"}), native,
                              TestAction(act::SamplePixel{"field", 0.5, 0.5, "#000000"})}) {
        auto outcome = start(conf::run_action(std::move(action), record));
        EXPECT_EQ(outcome->value(), TestResult{});
    }
    ASSERT_EQ(record->shots.size(), 1u);
    EXPECT_EQ(record->shots[0].name, "with-image");
    EXPECT_EQ(record->shots[0].png, png);
    EXPECT_EQ(record->unread, (std::vector<std::string>{"field text", "field checked"}));
}

// The native check after a passing text assertion compares what the widget reports: a field the
// widget cannot report is recorded as unread and the check goes on without it; a field it reports
// and shows otherwise still fails the test.
TEST_F(ConformanceTest, TheNativeFollowUpRecordsWhatItCannotReadAndComparesTheRest) {
    std::vector<proto::Step> natives;
    bool readable = false;
    steps_->answer = [&](const proto::Step& step) {
        if (step.op != proto::Op::AssertNative) return Response::success();
        natives.push_back(step);
        const auto* check = step.as<proto::AssertNative>();
        if (check->text && !readable) {
            Response unread = Response::failure(R"("board": native text cannot be read)", true);
            unread.data = proto::Json{{"unread", proto::Json::array({"text"})}};
            return unread;
        }
        if (check->text) return Response::failure(R"("board": native text "b" ≠ expected "a")", true);
        return Response::success();
    };
    auto record = std::make_shared<conf::DriverRecord>();
    auto drawn = start(conf::run_action(act::AssertText{"board", "a"}, record));
    EXPECT_EQ(drawn->value(), TestResult{});
    EXPECT_EQ(record->unread, (std::vector<std::string>{"board text"}));
    ASSERT_EQ(natives.size(), 2u);
    EXPECT_FALSE(natives[1].as<proto::AssertNative>()->text.has_value());

    readable = true;
    auto shown = start(conf::run_action(act::AssertText{"board", "a"}, record));
    while (!shown->has_value()) loop_->fire();
    ASSERT_FALSE(shown->value().has_value());
    EXPECT_NE(shown->value().error().find("native text \"b\""), std::string::npos) << shown->value().error();
}

// Registered tests and the run --------------------------------------------------------------------

// Test bodies: each operates the app through its driver only.
conf::PendingResult tap_present(conf::TestDriver driver) {
    TestAction tap = act::Tap{"present"};
    TestResult first = co_await (*driver)(qel_core::AnyValue(tap));
    if (!first) co_return first;
    TestAction shot = act::Shot{"after-tap"};
    co_return co_await (*driver)(qel_core::AnyValue(shot));
}
conf::PendingResult shoot_then_tap_missing(conf::TestDriver driver) {
    TestAction shot = act::Shot{"before"};
    (void)co_await (*driver)(qel_core::AnyValue(shot));
    TestAction tap = act::Tap{"missing"};
    co_return co_await (*driver)(qel_core::AnyValue(tap));
}
conf::PendingResult pause_a_minute(conf::TestDriver driver) {
    TestAction pause = act::Pause{60};
    co_return co_await (*driver)(qel_core::AnyValue(pause));
}
conf::PendingResult throw_from_body(conf::TestDriver) {
    throw std::runtime_error("body broke");
    co_return TestResult{};
}

template <auto Body>
void headless_with(conf::TestCase& test) {
    test.headless = true;
    test.proves = {"label"};
    test.body = std::make_shared<const std::function<conf::PendingResult(conf::TestDriver)>>(Body);
}
void gui_without_body(conf::TestCase& test) { test.shots = {"start"}; }
void needs_search_field(conf::TestCase& test) {
    test.headless = true;
    test.requires_caps = {0};
}
void needs_gadget(conf::TestCase& test) {
    test.headless = true;
    test.probes = {{"Gadget", [] { return qel_core::tree::Support::NotOffered; }}};
}
// Registrations stay for the thread's life and one function is registered once: the listing has
// functions of its own.
void listed_cap(conf::TestCase& test) { needs_search_field(test); }
void listed_gui(conf::TestCase& test) { gui_without_body(test); }
void first_twin(conf::TestCase& test) { test.headless = true; }
void second_twin(conf::TestCase& test) { test.headless = true; }
void slow_with_own_limit(conf::TestCase& test) {
    headless_with<pause_a_minute>(test);
    test.time_limit = 2.5;
}

proto::RunTests run_step_of(std::vector<std::string> filter, proto::ShotPolicy shots = proto::ShotPolicy::Never,
                            std::optional<double> case_timeout_secs = std::nullopt) {
    proto::RunTests step;
    step.filter = std::move(filter);
    step.shots = shots;
    step.case_timeout_secs = case_timeout_secs;
    return step;
}

// Runs `run_tests` until it answers with a report, firing timers of at most `limit_ms` in between.
Response report_of(const proto::RunTests& step, FiredLoop& loop,
                   std::uint32_t limit_ms = std::numeric_limits<std::uint32_t>::max()) {
    Response reply = conf::run_tests(step);
    EXPECT_EQ(reply.error, "tests running");
    EXPECT_TRUE(reply.retryable);
    for (int round = 0; round < 100 && !reply.ok; ++round) {
        loop.fire(limit_ms);
        reply = conf::run_tests(run_step_of({"no-such-test"}));
        if (!reply.ok) {
            EXPECT_EQ(reply.error, "tests running");
        }
    }
    return reply;
}

TEST_F(ConformanceTest, ARunReportsEachSelectedTestWithItsVerdict) {
    qel_core::conformance::register_test({"suite::run_pass", &headless_with<tap_present>});
    qel_core::conformance::register_test({"suite::run_fail", &headless_with<shoot_then_tap_missing>});
    qel_core::conformance::register_test({"suite::run_throws", &headless_with<throw_from_body>});
    qel_core::conformance::register_test({"suite::run_no_host", &gui_without_body});
    qel_core::conformance::register_test({"suite::run_needs_cap", &needs_search_field});
    qel_core::conformance::register_test({"suite::run_needs_probe", &needs_gadget});
    qel_core::conformance::register_test({"one::run_twin", &first_twin});
    qel_core::conformance::register_test({"two::run_twin", &second_twin});
    tree_->support_table[1] = qel_core::tree::Support::Native;
    tree_->support_table[2] = qel_core::tree::Support::Partly;
    steps_->answer = [](const proto::Step& step) {
        const auto* tap = step.as<proto::Tap>();
        if (tap && tap->id == "missing") return Response::failure("no element \"missing\"", false);
        Response reply = Response::success();
        if (step.op == proto::Op::Screenshot)
            reply.png_base64 = qel_script::base64_encode(std::vector<std::uint8_t>{1});
        return reply;
    };

    Response reply = report_of(run_step_of({"run-*"}, proto::ShotPolicy::OnFailure), *loop_);
    ASSERT_TRUE(reply.ok) << reply.error.value_or("");
    ASSERT_TRUE(reply.data.has_value());
    const proto::Json& report = *reply.data;
    ASSERT_EQ(report["caps"].size(), conf::kCapabilityCount);
    EXPECT_EQ(report["caps"]["SearchField"], "-");
    EXPECT_EQ(report["caps"]["ComboBox"], "N");
    EXPECT_EQ(report["caps"]["Stepper"], "E");
    EXPECT_EQ(report["caps"]["HitSlop"], "-");

    std::map<std::string, proto::Json> by_name;
    std::vector<std::string> order;
    for (const proto::Json& test : report["tests"]) {
        order.push_back(test["name"].get<std::string>());
        by_name.emplace(test["name"].get<std::string>(), test);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"run-fail", "run-needs-cap", "run-needs-probe", "run-no-host",
                                               "run-pass", "run-throws", "run-twin", "run-twin"}));
    EXPECT_EQ(by_name["run-pass"]["verdict"], "pass");
    EXPECT_EQ(by_name["run-pass"]["kind"], "headless");
    EXPECT_EQ(by_name["run-pass"]["proves"], proto::Json::array({"label"}));
    // Passing under the on-failure policy: its screenshot is not reported.
    EXPECT_EQ(by_name["run-pass"]["shots"], proto::Json::array());

    EXPECT_EQ(by_name["run-fail"]["verdict"], "fail");
    EXPECT_EQ(by_name["run-fail"]["message"], "tap missing: no element \"missing\"");
    EXPECT_EQ(by_name["run-fail"]["shots"], proto::Json::array({"before", "failed"}));

    EXPECT_EQ(by_name["run-throws"]["message"], "panicked: body broke");
    EXPECT_EQ(by_name["run-no-host"]["kind"], "gui");
    EXPECT_EQ(by_name["run-no-host"]["message"],
              "the app shows no test host: root its test build in `qel::test_host(..)` (docs/testing.md)");

    const proto::Json& cap = by_name["run-needs-cap"];
    EXPECT_EQ(cap["verdict"], "skip");
    EXPECT_EQ(cap["reason"], "Cap::SearchField is Unsupported on this toolkit");
    EXPECT_EQ(cap["ms"], 0);
    EXPECT_FALSE(cap.contains("message"));
    EXPECT_FALSE(cap.contains("native_unread"));
    EXPECT_EQ(by_name["run-needs-probe"]["reason"], "Gadget is Unsupported on this toolkit");

    // Of the two tests with one name, the first runs and the second is failed unrun.
    const proto::Json& tests = report["tests"];
    EXPECT_EQ(tests[6]["verdict"], "pass");
    EXPECT_EQ(tests[7]["verdict"], "fail");
    EXPECT_EQ(tests[7]["message"], "two #[qel::test] functions are named run-twin; rename one");

    // Only failing tests' screenshots are reported, each under its test's name; a test failed for
    // its duplicate name never ran and took none.
    std::vector<std::string> shots;
    for (const proto::Json& shot : report["shots"]) {
        shots.push_back(shot["test"].get<std::string>() + "/" + shot["name"].get<std::string>());
        EXPECT_EQ(shot["png_base64"], "AQ==");
    }
    EXPECT_EQ(shots, (std::vector<std::string>{"run-fail/before", "run-fail/failed", "run-no-host/failed",
                                               "run-throws/failed"}));

    // The run is forgotten once reported: the next step starts another.
    EXPECT_EQ(conf::run_tests(run_step_of({"nothing-matches"})).error, "tests running");
    loop_->fire();
    Response empty = conf::run_tests(run_step_of({}));
    ASSERT_TRUE(empty.ok);
    EXPECT_EQ((*empty.data)["tests"], proto::Json::array());
    EXPECT_EQ((*empty.data)["caps"].size(), conf::kCapabilityCount);
}

TEST_F(ConformanceTest, ATestThatOutlivesItsLimitTimesOut) {
    qel_core::conformance::register_test({"suite::limit_default", &headless_with<pause_a_minute>});
    qel_core::conformance::register_test({"suite::limit_own", &slow_with_own_limit});

    // The case limit applies to tests without their own; timers of the minute-long pause never fire.
    Response reply = report_of(run_step_of({"limit-*"}, proto::ShotPolicy::Never, 0.5), *loop_, 2500);
    ASSERT_TRUE(reply.ok) << reply.error.value_or("");
    const proto::Json& tests = (*reply.data)["tests"];
    ASSERT_EQ(tests.size(), 2u);
    EXPECT_EQ(tests[0]["message"], "timed out after 0.5 s");
    EXPECT_EQ(tests[1]["message"], "timed out after 2.5 s");
    EXPECT_EQ(tests[0]["shots"], proto::Json::array());
    // The never policy takes no failure screenshot.
    EXPECT_TRUE(steps_->steps.empty());

    // A case limit of 0 lifts every limit, the test's own as well: the pause ends the test.
    loop_ = &FiredLoop::fresh();
    reply = report_of(run_step_of({"limit-own"}, proto::ShotPolicy::Never, 0.0), *loop_);
    ASSERT_TRUE(reply.ok) << reply.error.value_or("");
    EXPECT_EQ((*reply.data)["tests"][0]["verdict"], "pass");
    EXPECT_EQ(loop_->delays(), (std::vector<std::uint32_t>{60000}));
}

TEST_F(ConformanceTest, TheTestsStepListsRegisteredTestsByName) {
    qel_core::conformance::register_test({"suite::listed_cap", &listed_cap});
    qel_core::conformance::register_test({"suite::listed_gui", &listed_gui});
    Response reply = qel_script::BasicExecutor().execute(proto::Step::unit(proto::Op::Tests), 1);
    ASSERT_TRUE(reply.ok) << reply.error.value_or("");
    std::vector<std::string> listed;
    for (const proto::Json& test : *reply.data) {
        const std::string name = test["name"].get<std::string>();
        if (!name.starts_with("listed-")) continue;
        listed.push_back(proto::compact_text(test));
    }
    EXPECT_EQ(listed, (std::vector<std::string>{
                          R"({"kind":"headless","name":"listed-cap","proves":[],"requires":["SearchField"]})",
                          R"({"kind":"gui","name":"listed-gui","proves":[],"requires":[]})"}));
}

}  // namespace
