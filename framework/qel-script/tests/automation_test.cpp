// Memory readings, the element-id catalog, the hand-off's rules and the drop URI.

#include <gtest/gtest.h>

#include <cstdlib>

#include "qel/testing/scoped_env.hpp"
#include "qel_script/catalog.hpp"
#include "qel_script/executor.hpp"
#include "qel_script/file_uri.hpp"
#include "qel_script/handoff.hpp"
#include "qel_script/memory.hpp"
#include "qel_script/start.hpp"

namespace {

using namespace qel_script;
using qel_core::element_id::ElementIdEntry;

std::string compact(const Json& value) { return qel_script_protocol::compact_text(value); }

TEST(MemoryUsage, ReportsTheReadingAndJudgesTheLimit) {
    struct Case {
        const char* name;
        memory::Reading reading;
        std::optional<std::uint64_t> limit;
        bool ok;
        const char* data;
        const char* error;
    };
    const Case cases[] = {
        {"no limit",
         {true, 12345678},
         std::nullopt,
         true,
         R"j({"bytes":12345678,"limit_bytes":null,"message":"Memory usage: 12.35 MB (12345678 bytes) [resident_set]","metric":"resident_set"})j",
         nullptr},
        {"limit equal",
         {true, 1000000},
         1000000,
         true,
         R"j({"bytes":1000000,"limit_bytes":1000000,"message":"Memory usage: 1.00 MB (1000000 bytes) [resident_set]; limit 1.00 MB (1000000 bytes)","metric":"resident_set"})j",
         nullptr},
        {"above limit",
         {true, 1000001},
         1000000,
         false,
         nullptr,
         "Memory usage: 1.00 MB (1000001 bytes) [resident_set]; limit 1.00 MB (1000000 bytes); exceeds limit"},
        {"unreadable",
         {false, 0},
         5,
         false,
         R"j({"bytes":null,"limit_bytes":5,"message":"Memory usage: unavailable [resident_set]; limit 0.00 MB (5 bytes)","metric":"resident_set"})j",
         "Memory usage: unavailable [resident_set]; limit 0.00 MB (5 bytes); cannot measure current app memory"},
    };
    for (const Case& c : cases) {
        Response reply = memory::memory_usage_from(c.reading, c.limit);
        EXPECT_EQ(reply.ok, c.ok) << c.name;
        EXPECT_FALSE(reply.retryable) << c.name;
        ASSERT_TRUE(reply.data.has_value()) << c.name;
        if (c.data) {
            EXPECT_EQ(compact(*reply.data), c.data) << c.name;
        }
        EXPECT_EQ(reply.error.value_or(""), c.error ? c.error : "") << c.name;
        EXPECT_FALSE(reply.memory_sample.has_value()) << c.name;
    }
    EXPECT_TRUE(memory::read_resident().measured);
}

TEST(IdCatalog, ListsDeclarationsOrNamesTheConflict) {
    qel_core::element_id::DeclarationIndex index = std::vector<ElementIdEntry>{
        {"home_tile", "quindle", "3.0.3", {"src/home.cpp:12"}, true},
        {"su_cell", "grid", "1.0.0", {}, true},
    };
    CatalogCell cell = catalog_from(index);
    const auto& catalog = std::get<std::shared_ptr<const IdCatalog>>(cell);
    EXPECT_EQ(compact(catalog_json(*catalog)),
              R"({"declarations":[{"family":"home_tile","keyed":true,"locations":["src/home.cpp:12"],)"
              R"("package":"quindle","version":"3.0.3"},{"family":"su_cell","keyed":true,"locations":[],)"
              R"("package":"grid","version":"1.0.0"}],"schema_version":1})");
    EXPECT_EQ(
        compact(catalog_json(*std::get<std::shared_ptr<const IdCatalog>>(catalog_from(std::vector<ElementIdEntry>{})))),
        R"({"declarations":[],"schema_version":1})");
    CatalogCell conflict = catalog_from(std::unexpected(std::string("conflicting element ID declaration: x")));
    EXPECT_EQ(std::get<std::string>(conflict), "conflicting element ID declaration: x");
    // The program's own catalog: the same reply twice.
    Response first = catalog_reply();
    EXPECT_EQ(first, catalog_reply());
}

TEST(HandOff, StepTimeoutsEvidenceAndTheMainWait) {
    using qel_script_protocol::deserialize;
    auto step = [](std::string_view text) { return deserialize(text).value(); };
    EXPECT_EQ(step_timeout_secs(step(R"({"op": "wait_for", "id": "a", "timeout_secs": 0.5})")), 0.5);
    EXPECT_EQ(step_timeout_secs(step(R"({"op": "wait_for", "id": "a", "timeout_secs": -3})")), 5);
    EXPECT_EQ(step_timeout_secs(step(R"({"op": "assert_text", "id": "a", "timeout_secs": 12})")), 12);
    EXPECT_EQ(step_timeout_secs(step(R"({"op": "tap", "id": "a"})")), 5);
    EXPECT_EQ(step_timeout_secs(step(R"({"op": "screenshot", "name": "s", "timeout_secs": 1e300})")), 86400);

    EXPECT_EQ(evidence_class(step(R"({"op": "tap", "id": "a"})")), EvidenceClass::Interaction);
    EXPECT_EQ(evidence_class(step(R"({"op": "web_eval", "id": "w", "script": "1"})")), EvidenceClass::Observed);
    EXPECT_EQ(evidence_class(step(R"({"op": "web_eval", "id": "w", "script": "1", "text": "1"})")),
              EvidenceClass::Assertion);
    EXPECT_EQ(evidence_class(step(R"({"op": "assert_hidden", "id": "a"})")), EvidenceClass::Negative);
    EXPECT_EQ(evidence_class(step(R"({"op": "press", "id": "a"})")), std::nullopt);

    for (auto [value, wait] : {std::pair{"0", 30.0}, {"-5", 30.0}, {"inf", 30.0}, {"soon", 30.0}, {"2.5", 2.5}}) {
        qel::testing::ScopedEnv env;
        env.set("QEL_SCRIPT_MAIN_TIMEOUT_SECS", value);
        EXPECT_EQ(main_wait_secs(), wait) << value;
    }
}

TEST(BasicExecutor, AnswersWhatNeedsNoTreeAndRefusesTheRest) {
    using qel_script_protocol::deserialize;
    BasicExecutor executor;
    EXPECT_TRUE(executor.execute(deserialize(R"(["pause", 3])").value(), 0).ok);
    EXPECT_TRUE(executor.execute(deserialize(R"(["memory_usage"])").value(), 0).ok);
    Response watch = executor.execute(deserialize(R"(["memory_watch", 500])").value(), 0);
    EXPECT_EQ(watch.error, "memory_watch requires a transport connection");
    EXPECT_FALSE(watch.retryable);
    Response tap = executor.execute(deserialize(R"(["tap", "a"])").value(), 0);
    EXPECT_FALSE(tap.ok);
    EXPECT_FALSE(tap.retryable);
    EXPECT_EQ(tap.error, "tap is not supported by this app's step executor");
}

TEST(StartUp, ParsesPortsStrictly) {
    struct Case {
        const char* text;
        std::optional<std::uint16_t> port;
    };
    const Case cases[] = {{"8080", 8080}, {"+8080", 8080}, {"08080", 8080}, {"0", 0},  {"65535", 65535}, {"65536", {}},
                          {"-1", {}},     {"0x50", {}},    {"", {}},        {"+", {}}, {"8080 ", {}},    {" 8080", {}}};
    for (const Case& c : cases) EXPECT_EQ(parse_port(c.text), c.port) << '"' << c.text << '"';
}

TEST(DropUri, EscapesBlanksAndNonAscii) {
    EXPECT_EQ(file_uri("/tmp/a b/é.txt"), "file:///tmp/a%20b/%C3%A9.txt");
    EXPECT_EQ(file_uri("/tmp/100%.png"), "file:///tmp/100%25.png");
    EXPECT_EQ(file_uri("relative/path"), std::nullopt);
}

}  // namespace
