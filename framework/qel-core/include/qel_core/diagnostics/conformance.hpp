#pragma once
// The core's side of the conformance runner: the registry of test cases, the case being shown in
// the app's test host, and the capture of side effects that never reach the screen (URLs the app
// asked to open, texts it announced to assistive technology).
//
// Cases come from two places: the link-time table `TESTS`, filled with QEL_TEST in any package, and
// the tests registered on the UI thread at run time with `register_test`. The runner lists them
// with `test_list`, shows each in turn (`show_case`), runs its body (`run_case_body`), reads what
// the page reported (`take_outcome`) and finally hides it (`hide_case`). While capture is on,
// `qel_core::open_uri` records URLs instead of opening them, and announcements are recorded as
// well as announced.
//
// Everything here is per UI thread and lives in the tree state.
//
//   namespace my_app::tests {
//   void dark_mode_toggle(qel_core::conformance::TestCase& test) { test.body = ...; }
//   }
//   QEL_TEST("my-app", my_app::tests::dark_mode_toggle);   // listed as "dark-mode-toggle"

#include "qel_core/tree/records.hpp"
#include "qel/panic.hpp"
#include "qel_core/tree/any_value.hpp"
#include "qel_core/tasks/future.hpp"
#include "qel_core/tree/link_table.hpp"

#include <cstdint>
#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel_core::conformance {

// How a test, or one request of it, ended: success, or failure with a text.
using TestResult = std::expected<void, std::string>;
using PendingResult = present::Future<TestResult>;

// The two requests the core itself makes of a driver: wait until the app is idle, and take a
// screenshot under a name. Every other request is the automation layer's own action.
struct WaitIdle {};
struct Shot {
    std::string name;
};

// The handle a test body is given to operate the app. The automation layer supplies the function;
// requests travel boxed, so the core does not depend on the layer's vocabulary of actions.
using TestDriver = std::shared_ptr<const std::function<PendingResult(AnyValue request)>>;

// A further condition a test needs, answered like a capability query.
struct Probe {
    std::string name;
    std::function<tree::Support()> support;
};

// One case as the runner reads it. Copying a case copies its lists and shares `content` and `body`.
struct TestCase {
    std::optional<double> time_limit;  // seconds
    // Set from the registration's path by `test_list`, whatever the describing function wrote.
    std::string name;
    // Labels; "kind:<piece kind>" names a piece kind the test depends on.
    std::vector<std::string> proves;
    // Capability codes as `qel_core::supports` takes them.
    std::vector<std::uint8_t> requires_caps;
    std::vector<Probe> probes;
    // Screenshots taken right after the case is shown.
    std::vector<std::string> shots;
    // What the test host shows for this case; the runner only copies it.
    std::shared_ptr<const AnyValue> content;
    std::shared_ptr<const std::function<PendingResult(TestDriver)>> body;
    // A headless case is never shown in the test host.
    bool headless = false;
};

// One registered test: the path of its function ("segments::separated::by::colons") and the
// function that describes the case. Two entries are the same test when their functions are.
struct TestEntry {
    using Describe = void (*)(TestCase&);
    std::string_view path;  // static text
    Describe describe = nullptr;
};

// The link-time table of tests (see link_table.hpp).
struct TESTS {
    using Record = TestEntry;
};

// Called by the test host to re-render with the current case.
using TestHost = std::shared_ptr<const std::function<void()>>;

// Registry ---------------------------------------------------------------------------------------

// Adds a test on this thread; `path` must be static text.
void register_test(TestEntry entry);
// Every `TESTS` entry in table order, then each run-time registration whose function is not
// already listed, in registration order.
std::vector<TestEntry> collect_tests();
// The cases of `collect_tests`, each named from its path (the last segment, white space trimmed,
// "_" turned into "-"), sorted by name byte-wise; cases of equal name keep their collection order.
std::vector<TestCase> test_list();
// The name `test_list` gives the case registered under `path`.
std::string display_name(std::string_view path);

// Showing a case --------------------------------------------------------------------------------

// Installs the app's test host (null removes it).
void set_test_host(TestHost host);
// Makes `test` the current case, clears the outcome and has the host re-render. False when no host
// is installed (the case is current all the same).
bool show_case(TestCase test);
// Clears the current case and has the host, if any, re-render without it.
void hide_case();
std::optional<TestCase> current_case();
// What the page reported while the case was shown (for example a failure in its own code). Set by
// whoever observes it; cleared by `show_case`.
void set_outcome(std::string outcome);
// The outcome, leaving the slot empty.
std::optional<std::string> take_outcome();

// Running a case ---------------------------------------------------------------------------------

// The case's body with the driver, or a result that is a success at once when it has none.
PendingResult run_case_body(const TestCase& test, TestDriver driver);
// The text carried by a failure that stopped a case: a thrown string or exception message, else
// "a panic with no message".
inline std::string panic_message(std::exception_ptr failure) {
    return qel::describe_exception(failure, "a panic with no message");
}
// Asks the driver for a screenshot under `name`.
PendingResult call_test_named(const TestDriver& driver, std::string_view name);
// Asks the driver to wait until the app is idle.
PendingResult call_test_plain(const TestDriver& driver);
// The name of the case's first probe that answers NotOffered, in list order.
std::optional<std::string> first_flagged_entry(const TestCase& test);

// Capture ----------------------------------------------------------------------------------------

// On: starts both collections afresh (empty). Off: drops them.
void set_capture(bool on);
// While capture is on, records the URL and answers true (it must not be opened then); otherwise
// answers false.
bool capture_opened_url(const std::string& url);
// While capture is on, records the announced text.
void capture_announcement(const std::string& text);
// Copies of the collections; empty while capture is off.
std::vector<std::string> opened_urls();
std::vector<std::string> announcements();

}  // namespace qel_core::conformance

// Registers a function `void f(qel_core::conformance::TestCase&)` as a test of the package. Name it
// with its qualified path: the last segment becomes the test's name.
#define QEL_TEST(package, function) \
    QEL_LINK_RECORD(::qel_core::conformance::TESTS, package, ::qel_core::conformance::TestEntry{#function, &function})
