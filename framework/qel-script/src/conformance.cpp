#include "qel_script/conformance.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <exception>
#include <set>

#include "qel/log.hpp"
#include "qel_core/tasks/local_tasks.hpp"
#include "qel_core/tasks/sleep.hpp"
#include "qel_core/tree/functions.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_script/base64.hpp"
#include "qel_script/handoff.hpp"
#include "qel_spec/hooks.hpp"

namespace qel_script::conformance {

namespace {

namespace proto = qel_script_protocol;
namespace present = qel_core::present;
using proto::Json;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kRetryBudgetMs = 5000;
constexpr double kDefaultCaseLimitSecs = 30;
constexpr const char* kRunLogTarget = "qel_script::conformance";
constexpr const char* kNoTestHost =
    "the app shows no test host: root its test build in `qel::test_host(..)` (docs/testing.md)";

constexpr std::array<const char*, kCapabilityCount> kCapabilityNames = {
    "SearchField",
    "ComboBox",
    "Stepper",
    "DateTimePicker",
    "ColorPicker",
    "PullRefresh",
    "Pager",
    "PullRefreshGesture",
    "DragDrop",
    "DragExternalImport",
    "DragExternalExport",
    "DragMultipleItems",
    "DragFileReferences",
    "DragDeferredReceipt",
    "DragFilePromises",
    "DragExternalMove",
    "ListRecycling",
    "UndoBridge",
    "EditBridge",
    "ListReorder",
    "NavReorder",
    "ListDelete",
    "ListSwipeActions",
    "ListEditing",
    "ListItem",
    "Tree",
    "TreeMove",
    "TreeSections",
    "BaselineAlignment",
    "TextRuns",
    "TextLinks",
    "Lottie",
    "NativeSymbols",
    "Snapshot",
    "NavSplit",
    "NavTabs",
    "NavTabsAdaptive",
    "NavRepresent",
    "NavContentList",
    "NavHeader",
    "Appearance",
    "AppMenu",
    "Dialogs",
    "FileDialogs",
    "FolderDialog",
    "Animation",
    "Cover",
    "CoverSheet",
    "StatusBarHidden",
    "TextEditable",
    "TextSelectable",
    "LabelSelection",
    "TextSpellCheck",
    "MultiWindow",
    "AppBadgeCount",
    "AppBadgeText",
    "AppBadgeDot",
    "Toolbar",
    "ToolbarSearch",
    "Inspector",
    "Split",
    "Cursor",
    "FontList",
    "ReduceMotion",
    "Announce",
    "ImageDecode",
    "ImageEncode",
    "ImageProperties",
    "CanvasBitmap",
    "CanvasPdf",
    "WindowStates",
    "WindowFullscreen",
    "ContentProtection",
    "WindowTabbing",
    "DockMenu",
    "WindowGeometry",
    "WindowPosition",
    "WindowLevel",
    "WindowAppearance",
    "RequestAttention",
    "FramelessWindow",
    "OverlayTitleBar",
    "TransparentWindow",
    "WindowMaterial",
    "DragRegion",
    "StatusItem",
    "AppProgress",
    "DockVisibility",
    "Monitors",
    "DynamicShortcuts",
    "ListSections",
    "ShareActions",
    "ScrollOffset",
    "ScrollPhases",
    "ScrollSnap",
    "ScrollZoom",
    "ScrollKeyboardDismiss",
    "PagerProgress",
    "ListViewport",
    "ListReaderScroll",
    "ListScrollAlign",
    "Focusable",
    "KeyPhases",
    "HitSlop",
};

// A delay in whole milliseconds for the delay service: negative and NaN count as 0, the top is
// the service's largest delay.
std::uint32_t delay_ms(double ms) {
    if (!(ms > 0)) return 0;
    return static_cast<std::uint32_t>(std::min(ms, 4294967295.0));
}

PendingResult finished_with(TestResult result) { co_return result; }

// The element id an action's unread native properties are reported under.
template <class A>
const std::string* unread_owner(const TestAction& action) {
    const A* typed = std::get_if<A>(&action);
    return typed ? &typed->id : nullptr;
}

const std::string* native_reporting_id(const TestAction& action) {
    if (const std::string* id = unread_owner<action::AssertNative>(action)) return id;
    if (const std::string* id = unread_owner<action::AssertFrame>(action)) return id;
    if (const std::string* id = unread_owner<action::AssertDisplayed>(action)) return id;
    return unread_owner<action::SamplePixel>(action);
}

void record_success(const TestAction& action, const Response& reply, DriverRecord& record) {
    if (const auto* shot = std::get_if<action::Shot>(&action)) {
        if (reply.png_base64) record.shots.push_back({shot->name, base64_decode(*reply.png_base64)});
        return;
    }
    const std::string* id = native_reporting_id(action);
    if (id == nullptr || !reply.data || !reply.data->is_object()) return;
    auto unread = reply.data->find("unread");
    if (unread == reply.data->end() || !unread->is_array()) return;
    for (const Json& property : *unread) {
        if (property.is_string()) record.unread.push_back(*id + " " + property.get<std::string>());
    }
}

// The native check that follows a passing assertion of a text or a value.
std::optional<action::AssertNative> native_follow_up(const TestAction& action) {
    action::AssertNative check;
    if (const auto* text = std::get_if<action::AssertText>(&action)) {
        check.id = text->id;
        check.text = text->text;
    } else if (const auto* number = std::get_if<action::AssertValueNumber>(&action)) {
        check.id = number->id;
        check.number = number->value;
    } else if (const auto* flag = std::get_if<action::AssertValueBool>(&action)) {
        check.id = flag->id;
        check.checked = flag->value;
    } else {
        return std::nullopt;
    }
    return check;
}

// Seconds as the shortest decimal that reads back the same, without exponent or ".0".
std::string plain_seconds(double secs) {
    std::string text = fmt::format("{}", secs);
    if (text.find_first_of("eE") != std::string::npos) text = fmt::format("{:f}", secs);
    if (text.find('.') != std::string::npos && text.find_first_of("eE") == std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

// Where a test that runs as a task of its own leaves its outcome, and whom to wake then.
struct OutcomeSlot {
    std::optional<TestResult> result;
    std::optional<present::TaskWaker> waiter;
};

present::Future<> settle_into(PendingResult test, std::shared_ptr<OutcomeSlot> slot) {
    TestResult result;
    try {
        result = co_await std::move(test);
    } catch (...) {
        result = std::unexpected("panicked: " + qel_core::conformance::panic_message(std::current_exception()));
    }
    slot->result = std::move(result);
    if (slot->waiter) slot->waiter->wake();
}

// Waits for the test's outcome or for its time limit, whichever comes first; an outcome that is
// there when the limit is also reached wins.
class OutcomeOrLimit {
public:
    OutcomeOrLimit(std::shared_ptr<OutcomeSlot> slot, std::optional<double> limit_secs)
        : slot_(std::move(slot)), limit_secs_(limit_secs) {
        if (limit_secs_) limit_.emplace(delay_ms(*limit_secs_ * 1000));
    }

    std::optional<TestResult> poll(const present::TaskWaker& waker) {
        if (slot_->result) return std::move(*slot_->result);
        slot_->waiter = waker;
        if (limit_ && limit_->poll(waker)) {
            return TestResult(std::unexpected("timed out after " + plain_seconds(*limit_secs_) + " s"));
        }
        return std::nullopt;
    }

private:
    std::shared_ptr<OutcomeSlot> slot_;
    std::optional<double> limit_secs_;
    std::optional<present::Sleep> limit_;
};

std::optional<double> case_limit(const TestCase& test, std::optional<double> case_timeout_secs) {
    if (case_timeout_secs && *case_timeout_secs <= 0) return std::nullopt;
    if (test.time_limit) return test.time_limit;
    if (case_timeout_secs) return case_timeout_secs;
    return kDefaultCaseLimitSecs;
}

// Runs the test as a task of its own under its time limit; a test that outlives it is cancelled.
PendingResult run_limited(TestCase test, TestDriver driver, std::optional<double> limit_secs) {
    auto slot = std::make_shared<OutcomeSlot>();
    present::Future<> settled = settle_into(run_one_test(std::move(test), std::move(driver)), slot);
    const present::TaskId task = present::spawn(std::move(settled));
    OutcomeOrLimit wait(slot, limit_secs);
    TestResult result = co_await wait;
    if (task != 0) present::forget(task);
    co_return result;
}

struct RunState {
    TestReport report;
    bool done = false;
};

thread_local std::shared_ptr<RunState> g_current_run;

struct RunParameters {
    std::vector<std::string> patterns;
    proto::ShotPolicy shots = proto::ShotPolicy::Never;
    std::optional<double> case_timeout_secs;
};

std::uint64_t elapsed_ms(Clock::time_point since) {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

std::optional<std::string> placeholder_skip(const TestCase& test) {
    const std::vector<std::string> kinds = qel_spec::placeholder_kinds();
    for (const std::string& label : test.proves) {
        if (!label.starts_with("kind:")) continue;
        const std::string kind = label.substr(5);
        if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end())
            return "no " + kind + " renderer on this toolkit";
    }
    return std::nullopt;
}

present::Future<> run_task(RunParameters parameters, std::shared_ptr<RunState> state) {
    std::vector<TestCase> tests;
    for (TestCase& test : qel_core::conformance::test_list()) {
        if (name_matches(parameters.patterns, test.name)) tests.push_back(std::move(test));
    }
    bool saw_gui = false;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < tests.size(); ++i) {
        const TestCase& test = tests[i];
        CaseResult result = passed_case(test);
        std::vector<ShotRecord> shot_records;
        if (!seen.insert(test.name).second) {
            result.verdict = "fail";
            result.message = "two #[qel::test] functions are named " + test.name + "; rename one";
            state->report.tests.push_back(std::move(result));
            continue;
        }
        if (!test.headless) saw_gui = true;
        QEL_LOG_INFO(kRunLogTarget, "conformance: {} ({}/{})", test.name, i + 1, tests.size());
        const Clock::time_point start = Clock::now();

        std::optional<std::string> skip;
        for (std::uint8_t cap : test.requires_caps) {
            if (qel_core::supports(cap) == qel_core::tree::Support::NotOffered) {
                skip = "Cap::" + capability_name(cap) + " is Unsupported on this toolkit";
                break;
            }
        }
        if (!skip) {
            if (std::optional<std::string> probe = qel_core::conformance::first_flagged_entry(test)) {
                skip = *probe + " is Unsupported on this toolkit";
            }
        }
        if (skip) {
            result.verdict = "skip";
            result.reason = std::move(skip);
            state->report.tests.push_back(std::move(result));
            continue;
        }

        auto record = std::make_shared<DriverRecord>();
        TestDriver driver = make_driver(record);
        TestResult outcome = co_await run_limited(test, driver, case_limit(test, parameters.case_timeout_secs));

        if (std::optional<std::string> reason = placeholder_skip(test)) {
            result.verdict = "skip";
            result.reason = std::move(reason);
            result.ms = elapsed_ms(start);
            state->report.tests.push_back(std::move(result));
            continue;
        }
        const bool failed = !outcome.has_value();
        if (failed) {
            result.verdict = "fail";
            result.message = outcome.error();
            if (parameters.shots != proto::ShotPolicy::Never) {
                TestAction shot = action::Shot{"failed"};
                (void)co_await run_action(std::move(shot), record);
            }
        }
        result.ms = elapsed_ms(start);
        for (std::string& entry : record->unread) {
            if (result.native_unread.empty() || result.native_unread.back() != entry) {
                result.native_unread.push_back(std::move(entry));
            }
        }
        if (parameters.shots == proto::ShotPolicy::Always ||
            (parameters.shots == proto::ShotPolicy::OnFailure && failed)) {
            for (const TakenShot& shot : record->shots) {
                result.shots.push_back(shot.name);
                shot_records.push_back({test.name, shot.name, base64_encode(shot.png)});
            }
        }
        state->report.tests.push_back(std::move(result));
        for (ShotRecord& shot : shot_records) state->report.shots.push_back(std::move(shot));
    }
    if (saw_gui) qel_core::conformance::hide_case();
    qel_core::conformance::set_capture(false);
    state->done = true;
}

Json string_array(const std::vector<std::string>& texts) {
    Json array = Json::array();
    for (const std::string& text : texts) array.push_back(text);
    return array;
}

}  // namespace

// Test driver ------------------------------------------------------------------------------------

PendingResult run_action_step(TestAction action, std::shared_ptr<DriverRecord> record) {
    std::expected<proto::Step, std::string> step = to_step(action);
    if (!step) co_return std::unexpected(step.error());
    const std::uint32_t sequence = next_sequence();
    const Clock::time_point first = Clock::now();
    std::uint32_t waited = 0;
    for (;;) {
        Response reply = run_step(*step, sequence);
        if (reply.ok) {
            record_success(action, reply, *record);
            co_return TestResult{};
        }
        if (reply.retryable && elapsed_ms(first) < kRetryBudgetMs && waited < kRetryBudgetMs) {
            const std::uint32_t pause = reply.retry_fast ? 16 : 100;
            waited += pause;
            co_await present::sleep(pause);
            continue;
        }
        co_return std::unexpected(describe(action) + ": " + reply.error.value_or("failed"));
    }
}

// The native check after an assertion compares what the widget reports. The test asked for the
// framework's value: a field the widget cannot report is kept in the report as unread, and the
// check goes on with the fields it can compare.
PendingResult run_native_follow_up(action::AssertNative check, std::shared_ptr<DriverRecord> record) {
    std::expected<proto::Step, std::string> step = to_step(TestAction(check));
    if (!step) co_return std::unexpected(step.error());
    Response reply = run_step(*step, next_sequence());
    if (reply.ok) co_return TestResult{};
    const Json* unread = nullptr;
    if (reply.data && reply.data->is_object()) {
        auto found = reply.data->find("unread");
        if (found != reply.data->end() && found->is_array()) unread = &*found;
    }
    if (unread == nullptr && !reply.retryable) {
        co_return std::unexpected(describe(TestAction(check)) + ": " + reply.error.value_or("failed"));
    }
    if (unread != nullptr) {
        for (const Json& property : *unread) {
            if (!property.is_string()) continue;
            const std::string name = property.get<std::string>();
            record->unread.push_back(check.id + " " + name);
            if (name == "text") check.text.reset();
            if (name == "number") check.number.reset();
            if (name == "checked") check.checked.reset();
            if (name == "enabled") check.enabled.reset();
            if (name == "visible") check.visible.reset();
        }
    }
    co_return co_await run_action_step(TestAction(std::move(check)), record);
}

PendingResult run_action(TestAction action, std::shared_ptr<DriverRecord> record) {
    if (const auto* pause = std::get_if<action::Pause>(&action)) {
        if (const std::uint32_t ms = delay_ms(pause->secs * 1000); ms > 0) co_await present::sleep(ms);
        co_return TestResult{};
    }
    std::optional<action::AssertNative> follow_up = native_follow_up(action);
    TestResult result = co_await run_action_step(std::move(action), record);
    if (!result || !follow_up) co_return result;
    co_return co_await run_native_follow_up(std::move(*follow_up), record);
}

TestDriver make_driver(std::shared_ptr<DriverRecord> record) {
    return std::make_shared<const std::function<PendingResult(qel_core::AnyValue)>>(
        [record = std::move(record)](qel_core::AnyValue request) -> PendingResult {
            if (request.is<TestAction>()) return run_action(request.get<TestAction>(), record);
            if (request.is<qel_core::conformance::WaitIdle>()) return run_action(action::WaitIdle{}, record);
            if (request.is<qel_core::conformance::Shot>()) {
                return run_action(action::Shot{request.get<qel_core::conformance::Shot>().name}, record);
            }
            return finished_with(std::unexpected(std::string("the test driver takes only test actions")));
        });
}

// Registered tests -------------------------------------------------------------------------------

std::optional<std::string> duplicate_name_error() {
    std::set<std::string> names;
    for (const qel_core::conformance::TestEntry& entry : qel_core::LinkTable<qel_core::conformance::TESTS>::records()) {
        std::string name = qel_core::conformance::display_name(entry.path);
        if (!names.insert(name).second)
            return "duplicate conformance test name " + name + "; rename one before running";
    }
    return std::nullopt;
}

Response list_tests() {
    if (std::optional<std::string> duplicate = duplicate_name_error()) return Response::failure(*duplicate, false);
    Json listing = Json::array();
    for (const TestCase& test : qel_core::conformance::test_list()) {
        Json requires_caps = Json::array();
        for (std::uint8_t cap : test.requires_caps) requires_caps.push_back(capability_name(cap));
        listing.push_back(Json{{"kind", test.headless ? "headless" : "gui"},
                               {"name", test.name},
                               {"proves", string_array(test.proves)},
                               {"requires", std::move(requires_caps)}});
    }
    Response reply = Response::success();
    reply.data = std::move(listing);
    return reply;
}

PendingResult run_one_test(TestCase test, TestDriver driver) {
    if (!test.headless) {
        if (!qel_core::conformance::show_case(test)) co_return std::unexpected(std::string(kNoTestHost));
        qel_reactive::flush();
        TestResult idle = co_await qel_core::conformance::call_test_plain(driver);
        if (!idle) co_return idle;
        if (std::optional<std::string> panic = qel_core::conformance::take_outcome()) {
            co_return std::unexpected("the page panicked: " + *panic);
        }
        for (const std::string& name : test.shots) {
            TestResult shot = co_await qel_core::conformance::call_test_named(driver, name);
            if (!shot) co_return shot;
        }
    }
    TestResult body = co_await qel_core::conformance::run_case_body(test, driver);
    co_return body;
}

// The run -----------------------------------------------------------------------------------------

std::string capability_name(std::uint8_t code) {
    if (code < kCapabilityNames.size()) return kCapabilityNames[code];
    return "Cap" + std::to_string(code);
}

bool name_matches(const std::vector<std::string>& patterns, std::string_view name) {
    if (patterns.empty()) return true;
    auto matches = [name](std::string_view pattern) {
        if (pattern.find('*') == std::string_view::npos) return pattern == name;
        std::vector<std::string_view> pieces;
        for (std::size_t from = 0;;) {
            const std::size_t star = pattern.find('*', from);
            pieces.push_back(
                pattern.substr(from, star == std::string_view::npos ? std::string_view::npos : star - from));
            if (star == std::string_view::npos) break;
            from = star + 1;
        }
        if (!name.starts_with(pieces.front())) return false;
        std::string_view rest = name.substr(pieces.front().size());
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            const std::string_view piece = pieces[i];
            if (piece.empty()) continue;
            if (i + 1 == pieces.size() && !pattern.ends_with('*')) return rest.ends_with(piece);
            const std::size_t at = rest.find(piece);
            if (at == std::string_view::npos) return false;
            rest.remove_prefix(at + piece.size());
        }
        return true;
    };
    return std::any_of(patterns.begin(), patterns.end(), matches);
}

CaseResult passed_case(const TestCase& test) {
    CaseResult result;
    result.name = test.name;
    result.kind = test.headless ? "headless" : "gui";
    result.verdict = "pass";
    result.proves = test.proves;
    return result;
}

Json report_json(const TestReport& report) {
    Json tests = Json::array();
    for (const CaseResult& result : report.tests) {
        Json entry = {{"kind", result.kind},
                      {"ms", result.ms},
                      {"name", result.name},
                      {"proves", string_array(result.proves)},
                      {"shots", string_array(result.shots)},
                      {"verdict", result.verdict}};
        if (result.message) entry["message"] = *result.message;
        if (result.reason) entry["reason"] = *result.reason;
        if (!result.native_unread.empty()) entry["native_unread"] = string_array(result.native_unread);
        tests.push_back(std::move(entry));
    }
    Json shots = Json::array();
    for (const ShotRecord& shot : report.shots) {
        shots.push_back({{"name", shot.name}, {"png_base64", shot.png_base64}, {"test", shot.test}});
    }
    Json caps = Json::object();
    for (const auto& [name, level] : report.caps) caps[name] = level;
    return Json{{"caps", std::move(caps)}, {"shots", std::move(shots)}, {"tests", std::move(tests)}};
}

Response run_tests(const proto::RunTests& step) {
    if (std::optional<std::string> duplicate = duplicate_name_error()) return Response::failure(*duplicate, false);
    if (g_current_run) {
        if (!g_current_run->done) return Response::failure("tests running", true);
        TestReport report = std::exchange(g_current_run->report, TestReport{});
        g_current_run.reset();
        Response reply = Response::success();
        try {
            reply.data = report_json(report);
        } catch (const std::exception& error) {
            return Response::failure(std::string("test report: ") + error.what(), false);
        }
        return reply;
    }
    auto state = std::make_shared<RunState>();
    for (std::uint8_t cap = 0; cap < kCapabilityCount; ++cap) {
        // The report's letters are what drivers read: native, emulated (partly), absent.
        const qel_core::tree::Support level = qel_core::supports(cap);
        state->report.caps[capability_name(cap)] = level == qel_core::tree::Support::Native   ? "N"
                                                   : level == qel_core::tree::Support::Partly ? "E"
                                                                                              : "-";
    }
    g_current_run = state;
    qel_core::conformance::set_capture(true);
    RunParameters parameters{step.filter, step.shots, step.case_timeout_secs};
    (void)present::spawn(run_task(std::move(parameters), std::move(state)));
    return Response::failure("tests running", true);
}

}  // namespace qel_script::conformance
