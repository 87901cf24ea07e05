#pragma once
// The conformance runner: the app's registered tests run inside the program, on the UI thread, and
// a JSON report answers the `run_tests` step. A run outlives any one step, so it is a local task:
// the first `run_tests` step starts it and answers "tests running" (retryable), and the first one
// that finds it finished takes the report. Each test's actions go through the test driver, which
// turns them into protocol steps and runs them with the same step runner as an outside driver's.

#include "qel_script/test_action.hpp"
#include "qel_core/diagnostics/conformance.hpp"
#include "qel_script/response.hpp"
#include "qel_script_protocol/step.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel_script::conformance {

using qel_core::conformance::PendingResult;
using qel_core::conformance::TestCase;
using qel_core::conformance::TestDriver;
using qel_core::conformance::TestResult;

// Test driver ------------------------------------------------------------------------------------

struct TakenShot {
    std::string name;
    std::vector<std::uint8_t> png;
};

// What a driver records for the report while a test runs; it only appends.
struct DriverRecord {
    std::vector<TakenShot> shots;
    // "<element id> <property>" for each native property an assertion could not read.
    std::vector<std::string> unread;
};

// One action with retries: translated, numbered once, run until it succeeds, fails for good, or
// has been retried for 5 s; the failure reads "<description>: <error>".
PendingResult run_action_step(TestAction action, std::shared_ptr<DriverRecord> record);
// One driver request: a pause waits; an assertion of a text or value is also checked against the
// native widget afterwards.
PendingResult run_action(TestAction action, std::shared_ptr<DriverRecord> record);
// The driver handed to a test body. It takes a `TestAction` or the core's own `WaitIdle` and
// `Shot` requests, boxed; any other request fails.
TestDriver make_driver(std::shared_ptr<DriverRecord> record);

// Registered tests -------------------------------------------------------------------------------

// The duplicate-name check of the link-time table; a failure names the duplicate.
std::optional<std::string> duplicate_name_error();
// The `tests` step's answer: the registered tests as [{kind, name, proves, requires}, ...].
Response list_tests();
// One test: shown in the test host (unless headless), waited for until idle, its initial
// screenshots taken, then its body run.
PendingResult run_one_test(TestCase test, TestDriver driver);

// The run -----------------------------------------------------------------------------------------

struct CaseResult {
    std::string name;
    std::string kind;     // "headless" or "gui"
    std::string verdict;  // "pass", "fail" or "skip"
    std::vector<std::string> proves;
    std::vector<std::string> shots;
    std::vector<std::string> native_unread;
    std::optional<std::string> message;
    std::optional<std::string> reason;
    std::uint64_t ms = 0;
};

struct ShotRecord {
    std::string test;
    std::string name;
    std::string png_base64;
};

struct TestReport {
    std::vector<CaseResult> tests;
    std::vector<ShotRecord> shots;
    std::map<std::string, std::string> caps;
};

// The printed name of capability `code` ("SearchField", ...); "Cap<code>" past the known ones.
std::string capability_name(std::uint8_t code);
inline constexpr std::uint8_t kCapabilityCount = 104;

// Whether `name` is selected: an empty list selects all; "*" matches any run of bytes.
bool name_matches(const std::vector<std::string>& patterns, std::string_view name);
// A test's result before it runs: verdict "pass", its kind and labels.
CaseResult passed_case(const TestCase& test);
qel_script_protocol::Json report_json(const TestReport& report);

// The `run_tests` step (UI thread): starts a run, reports that it is running, or hands over the
// finished run's report.
Response run_tests(const qel_script_protocol::RunTests& step);

}  // namespace qel_script::conformance
