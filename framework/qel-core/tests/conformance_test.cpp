#include "qel_core/diagnostics/conformance.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "qel/panic.hpp"
#include "qel_core/tasks/local_tasks.hpp"
#include "qel_core/tree/functions.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"

namespace conformance_fixture {

using qel_core::conformance::TestCase;

// Each describing function leaves a mark, so a listed case shows which registration it came from.
namespace outer {
void dark_mode_toggle(TestCase& test) {
    test.name = "overwritten by the listing";
    test.proves = {"table"};
}
}  // namespace outer
void zeta(TestCase& test) { test.proves = {"zeta"}; }
void Alpha_case(TestCase& test) { test.proves = {"upper"}; }

void registered_dark(TestCase& test) { test.proves = {"registered"}; }
void alpha(TestCase& test) { test.proves = {"alpha"}; }
void spaced(TestCase& test) { test.proves = {"spaced"}; }

}  // namespace conformance_fixture

QEL_TEST("qel-core-tests", conformance_fixture::outer::dark_mode_toggle);
QEL_TEST("qel-core-tests", conformance_fixture::zeta);
QEL_TEST("qel-core-tests", conformance_fixture::Alpha_case);

namespace {

namespace conformance = qel_core::conformance;
using conformance::PendingResult;
using conformance::TestCase;
using conformance::TestDriver;
using conformance::TestEntry;
using conformance::TestResult;
using qel_test::on_fresh_thread;
using qel_test::RecordingTree;
using Texts = std::vector<std::string>;

TEST(Conformance, CaptureRecordsUrlsInsteadOfOpeningThemAndRecordsAnnouncements) {
    on_fresh_thread([] {
        RecordingTree& recording = RecordingTree::install();

        // Off: everything reaches the tree and nothing is kept.
        qel_core::open_uri("https://example.invalid/off");
        qel_core::tree::announce("before", qel_core::tree::AnnouncePriority::Medium);
        EXPECT_EQ(conformance::opened_urls(), Texts{});
        EXPECT_EQ(conformance::announcements(), Texts{});
        EXPECT_FALSE(conformance::capture_opened_url("https://example.invalid/direct"));

        conformance::set_capture(true);
        qel_core::open_uri("https://example.invalid/a");
        qel_core::open_uri("mailto:someone@example.invalid");
        qel_core::tree::announce("Saved", qel_core::tree::AnnouncePriority::High);
        EXPECT_EQ(conformance::opened_urls(), (Texts{"https://example.invalid/a", "mailto:someone@example.invalid"}));
        EXPECT_EQ(conformance::announcements(), Texts{"Saved"});
        EXPECT_EQ(recording.opened_uris, Texts{"https://example.invalid/off"});
        // Announcing is harmless to the run, so it still reaches assistive technology.
        EXPECT_EQ(recording.announcements, (Texts{"before", "Saved"}));

        // A second start discards what the first period collected.
        conformance::set_capture(true);
        EXPECT_EQ(conformance::opened_urls(), Texts{});
        EXPECT_EQ(conformance::announcements(), Texts{});
        qel_core::open_uri("https://example.invalid/b");
        EXPECT_EQ(conformance::opened_urls(), Texts{"https://example.invalid/b"});

        conformance::set_capture(false);
        EXPECT_EQ(conformance::opened_urls(), Texts{});
        qel_core::open_uri("https://example.invalid/after");
        qel_core::tree::announce("after", qel_core::tree::AnnouncePriority::Medium);
        EXPECT_EQ(conformance::opened_urls(), Texts{});
        EXPECT_EQ(conformance::announcements(), Texts{});
        EXPECT_EQ(recording.opened_uris, (Texts{"https://example.invalid/off", "https://example.invalid/after"}));
    });
}

TEST(Conformance, CaptureIsKeptPerThread) {
    on_fresh_thread([] {
        RecordingTree::install();
        conformance::set_capture(true);
        qel_core::open_uri("https://example.invalid/mine");
        on_fresh_thread([] { EXPECT_FALSE(conformance::capture_opened_url("https://example.invalid/other")); });
        EXPECT_EQ(conformance::opened_urls(), Texts{"https://example.invalid/mine"});
    });
}

std::vector<std::pair<std::string, std::string>> names_and_marks(const std::vector<TestCase>& cases) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const TestCase& test : cases) out.emplace_back(test.name, test.proves.empty() ? "" : test.proves.front());
    return out;
}

TEST(Conformance, ListsTableThenRegisteredTestsSortedByDisplayName) {
    on_fresh_thread([] {
        // Only the table so far.
        EXPECT_EQ(names_and_marks(conformance::test_list()),
                  (std::vector<std::pair<std::string, std::string>>{
                      {"Alpha-case", "upper"}, {"dark-mode-toggle", "table"}, {"zeta", "zeta"}}));

        conformance::register_test(TestEntry{"dark_mode_toggle", &conformance_fixture::registered_dark});
        conformance::register_test(TestEntry{"conformance_fixture::zeta", &conformance_fixture::zeta});  // in the table
        conformance::register_test(TestEntry{"alpha", &conformance_fixture::alpha});
        conformance::register_test(TestEntry{"elsewhere :: \talpha_case\u00A0 ", &conformance_fixture::spaced});
        conformance::register_test(TestEntry{"again", &conformance_fixture::registered_dark});  // already listed

        std::vector<std::string> paths;
        for (const TestEntry& entry : conformance::collect_tests()) paths.emplace_back(entry.path);
        EXPECT_EQ(paths, (Texts{"conformance_fixture::outer::dark_mode_toggle", "conformance_fixture::zeta",
                                "conformance_fixture::Alpha_case", "dark_mode_toggle", "alpha",
                                "elsewhere :: \talpha_case\u00A0 "}));

        // Byte order: upper case first, a prefix before its extensions; the table's case precedes
        // the registered one of the same name.
        EXPECT_EQ(names_and_marks(conformance::test_list()),
                  (std::vector<std::pair<std::string, std::string>>{{"Alpha-case", "upper"},
                                                                    {"alpha", "alpha"},
                                                                    {"alpha-case", "spaced"},
                                                                    {"dark-mode-toggle", "table"},
                                                                    {"dark-mode-toggle", "registered"},
                                                                    {"zeta", "zeta"}}));
    });
}

TEST(Conformance, DisplayNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"a::b::dark_mode_toggle", "dark-mode-toggle"},
        {"dark_mode_toggle", "dark-mode-toggle"},
        {"ns :: spaced ", "spaced"},
        {"\u3000wide\u2003", "wide"},
        {"trailing::", ""},
        {"", ""},
        {"__", "--"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(conformance::display_name(path), name) << path;
}

TEST(Conformance, ShowingACaseStoresItClearsTheOutcomeAndRendersTheHost) {
    on_fresh_thread([] {
        conformance::set_outcome("left over");
        TestCase first;
        first.name = "first";
        // Without a host the case is current all the same.
        EXPECT_FALSE(conformance::show_case(first));
        EXPECT_EQ(conformance::current_case()->name, "first");
        EXPECT_EQ(conformance::take_outcome(), std::nullopt);

        // The host runs after the update and may read the state freely.
        std::vector<std::optional<std::string>> seen;
        conformance::set_test_host(std::make_shared<const std::function<void()>>([&seen] {
            std::optional<TestCase> current = conformance::current_case();
            seen.push_back(current ? std::optional<std::string>(current->name) : std::nullopt);
            conformance::set_outcome("rendered");
        }));
        TestCase second;
        second.name = "second";
        EXPECT_TRUE(conformance::show_case(second));
        EXPECT_EQ(conformance::take_outcome(), "rendered");
        EXPECT_EQ(conformance::take_outcome(), std::nullopt);

        conformance::hide_case();
        EXPECT_EQ(conformance::current_case(), std::nullopt);
        EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{"second", std::nullopt}));
    });
}

TEST(Conformance, CaseCopiesShareBodyAndContent) {
    on_fresh_thread([] {
        TestCase test;
        test.shots = {"start"};
        test.content = std::make_shared<const qel_core::AnyValue>(std::string("page"));
        conformance::show_case(test);
        std::optional<TestCase> copy = conformance::current_case();
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->shots, Texts{"start"});
        EXPECT_EQ(copy->content, test.content);
    });
}

PendingResult ready(TestResult result) { co_return result; }

// The runner's side: starts the pending result and keeps what it ends with.
qel_core::present::Future<> keep(PendingResult pending, std::shared_ptr<std::optional<TestResult>> out) {
    TestResult result = co_await std::move(pending);
    *out = std::move(result);
}

std::optional<TestResult> run_now(PendingResult pending) {
    auto out = std::make_shared<std::optional<TestResult>>();
    qel_core::present::spawn(keep(std::move(pending), out));
    return *out;
}

// A body that waits for idle, then takes a screenshot, stopping at the first failure.
PendingResult idle_then_shot(TestDriver driver) {
    TestResult idle = co_await conformance::call_test_plain(driver);
    if (!idle) co_return idle;
    co_return co_await conformance::call_test_named(driver, "after-idle");
}

TEST(Conformance, RunningACaseBodyThroughTheDriver) {
    on_fresh_thread([] {
        RecordingTree::install();
        auto requests = std::make_shared<Texts>();
        TestDriver driver = std::make_shared<const std::function<PendingResult(qel_core::AnyValue)>>(
            [requests](qel_core::AnyValue request) -> PendingResult {
                if (request.is<conformance::WaitIdle>()) {
                    requests->push_back("wait_idle");
                    return ready(TestResult{});
                }
                if (const auto* shot = request.get_if<conformance::Shot>()) {
                    requests->push_back("shot " + shot->name);
                    return ready(std::unexpected("no window to capture"));
                }
                requests->push_back("other");
                return ready(TestResult{});
            });

        TestCase without_body;
        std::optional<TestResult> result = run_now(conformance::run_case_body(without_body, driver));
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->has_value());
        EXPECT_EQ(*requests, Texts{});

        TestCase with_body;
        with_body.body = std::make_shared<const std::function<PendingResult(TestDriver)>>(
            [](TestDriver given) { return idle_then_shot(std::move(given)); });
        result = run_now(conformance::run_case_body(with_body, driver));
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, TestResult(std::unexpected("no window to capture")));
        EXPECT_EQ(*requests, (Texts{"wait_idle", "shot after-idle"}));
    });
}

TEST(Conformance, PanicMessages) {
    auto thrown = [](auto value) {
        try {
            throw value;
        } catch (...) {
            return std::current_exception();
        }
    };
    EXPECT_EQ(conformance::panic_message(thrown("static text")), "static text");
    EXPECT_EQ(conformance::panic_message(thrown(std::string("owned text"))), "owned text");
    EXPECT_EQ(conformance::panic_message(thrown(qel::Panic("qel: broken"))), "qel: broken");
    EXPECT_EQ(conformance::panic_message(thrown(std::runtime_error("io"))), "io");
    EXPECT_EQ(conformance::panic_message(thrown(42)), "a panic with no message");
    EXPECT_EQ(conformance::panic_message(thrown(static_cast<const char*>(nullptr))), "a panic with no message");
    EXPECT_EQ(conformance::panic_message(nullptr), "a panic with no message");
}

TEST(Conformance, FirstUnsupportedProbe) {
    auto level = [](qel_core::tree::Support answer) { return [answer] { return answer; }; };
    TestCase test;
    EXPECT_EQ(conformance::first_flagged_entry(test), std::nullopt);
    test.probes = {{"full", level(qel_core::tree::Support::Native)},
                   {"partial", level(qel_core::tree::Support::Partly)}};
    EXPECT_EQ(conformance::first_flagged_entry(test), std::nullopt);
    test.probes.push_back({"missing", level(qel_core::tree::Support::NotOffered)});
    test.probes.push_back({"also missing", level(qel_core::tree::Support::NotOffered)});
    EXPECT_EQ(conformance::first_flagged_entry(test), "missing");
}

}  // namespace
