#include "qel_core/diagnostics/conformance.hpp"

#include <algorithm>
#include <utility>

#include "qel/borrow_cell.hpp"
#include "qel/panic.hpp"
#include "qel_core/tree/tree.hpp"

namespace qel_core::conformance {

namespace {

// Every field sits behind its own borrow flag and is borrowed for one short step only: describing
// functions, the test host and a case's callbacks all run with nothing borrowed.
struct ConformancePart {
    qel::BorrowCell<std::vector<TestEntry>> registered{"qel: conformance registered tests already borrowed"};
    qel::BorrowCell<std::optional<std::string>> outcome{"qel: conformance case outcome already borrowed"};
    // None while capture is off.
    qel::BorrowCell<std::optional<std::vector<std::string>>> opened_urls{
        "qel: conformance opened URLs already borrowed"};
    qel::BorrowCell<std::optional<std::vector<std::string>>> announcements{
        "qel: conformance announcements already borrowed"};
    qel::BorrowCell<std::optional<TestCase>> current{"qel: conformance current case already borrowed"};
    qel::BorrowCell<TestHost> host{"qel: conformance test host already borrowed"};
};

ConformancePart& part() { return tree::TreeState::get().part<ConformancePart>(); }

TestHost installed_host() { return *part().host.borrow_mut(); }

void render_host() {
    // Called with nothing borrowed: the host reads the current case and may show it at once.
    if (TestHost host = installed_host(); host && *host) (*host)();
}

// The length of the UTF-8 white-space character that starts (or, with `at_end`, ends) `text`, or
// 0 when there is none there. Covers the Unicode White_Space property.
std::size_t white_space_length(std::string_view text, bool at_end) {
    static constexpr std::string_view kMultiByte[] = {
        "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
        "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};
    if (text.empty()) return 0;
    char edge = at_end ? text.back() : text.front();
    if (edge == ' ' || (edge >= '\t' && edge <= '\r')) return 1;
    for (std::string_view space : kMultiByte) {
        if (at_end ? text.ends_with(space) : text.starts_with(space)) return space.size();
    }
    return 0;
}

std::string_view trim(std::string_view text) {
    while (std::size_t n = white_space_length(text, false)) text.remove_prefix(n);
    while (std::size_t n = white_space_length(text, true)) text.remove_suffix(n);
    return text;
}

PendingResult succeed_at_once() { co_return TestResult{}; }

}  // namespace

// Registry ---------------------------------------------------------------------------------------

void register_test(TestEntry entry) { part().registered.borrow_mut()->push_back(entry); }

std::vector<TestEntry> collect_tests() {
    std::vector<TestEntry> entries;
    for (const TestEntry& entry : LinkTable<TESTS>::records()) entries.push_back(entry);
    std::vector<TestEntry> registered = *part().registered.borrow_mut();
    for (const TestEntry& entry : registered) {
        bool listed = std::any_of(entries.begin(), entries.end(),
                                  [&](const TestEntry& other) { return other.describe == entry.describe; });
        if (!listed) entries.push_back(entry);
    }
    return entries;
}

std::string display_name(std::string_view path) {
    if (std::size_t last = path.rfind("::"); last != std::string_view::npos) path.remove_prefix(last + 2);
    std::string name(trim(path));
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

std::vector<TestCase> test_list() {
    std::vector<TestCase> cases;
    for (const TestEntry& entry : collect_tests()) {
        TestCase test;
        // An entry without a function still lists its name, so a broken registration shows up.
        if (entry.describe != nullptr) entry.describe(test);
        test.name = display_name(entry.path);
        cases.push_back(std::move(test));
    }
    std::stable_sort(cases.begin(), cases.end(), [](const TestCase& a, const TestCase& b) { return a.name < b.name; });
    return cases;
}

// Showing a case --------------------------------------------------------------------------------

void set_test_host(TestHost host) {
    TestHost previous = std::exchange(*part().host.borrow_mut(), std::move(host));
    // `previous` (and whatever it holds) goes here, outside the borrow.
}

bool show_case(TestCase test) {
    std::optional<TestCase> previous = std::exchange(*part().current.borrow_mut(), std::move(test));
    part().outcome.borrow_mut()->reset();
    previous.reset();
    TestHost host = installed_host();
    if (!host || !*host) return false;
    (*host)();
    return true;
}

void hide_case() {
    std::optional<TestCase> previous = std::exchange(*part().current.borrow_mut(), std::nullopt);
    previous.reset();
    render_host();
}

std::optional<TestCase> current_case() { return *part().current.borrow_mut(); }

void set_outcome(std::string outcome) { *part().outcome.borrow_mut() = std::move(outcome); }

std::optional<std::string> take_outcome() { return std::exchange(*part().outcome.borrow_mut(), std::nullopt); }

// Running a case ---------------------------------------------------------------------------------

PendingResult run_case_body(const TestCase& test, TestDriver driver) {
    if (test.body && *test.body) return (*test.body)(std::move(driver));
    return succeed_at_once();
}

PendingResult call_test_named(const TestDriver& driver, std::string_view name) {
    if (!driver || !*driver) qel::panic("qel: conformance test driver is empty");
    return (*driver)(AnyValue(Shot{std::string(name)}));
}

PendingResult call_test_plain(const TestDriver& driver) {
    if (!driver || !*driver) qel::panic("qel: conformance test driver is empty");
    return (*driver)(AnyValue(WaitIdle{}));
}

std::optional<std::string> first_flagged_entry(const TestCase& test) {
    for (const Probe& probe : test.probes) {
        if (probe.support && probe.support() == tree::Support::NotOffered) return probe.name;
    }
    return std::nullopt;
}

// Capture ----------------------------------------------------------------------------------------

void set_capture(bool on) {
    auto fresh = [on]() -> std::optional<std::vector<std::string>> {
        if (on) return std::vector<std::string>{};
        return std::nullopt;
    };
    *part().opened_urls.borrow_mut() = fresh();
    *part().announcements.borrow_mut() = fresh();
}

bool capture_opened_url(const std::string& url) {
    auto urls = part().opened_urls.borrow_mut();
    if (!urls->has_value()) return false;
    (*urls)->push_back(url);
    return true;
}

void capture_announcement(const std::string& text) {
    auto texts = part().announcements.borrow_mut();
    if (texts->has_value()) (*texts)->push_back(text);
}

std::vector<std::string> opened_urls() { return part().opened_urls.borrow_mut()->value_or(std::vector<std::string>{}); }

std::vector<std::string> announcements() {
    return part().announcements.borrow_mut()->value_or(std::vector<std::string>{});
}

}  // namespace qel_core::conformance
