#include "qel_core/environment/documents.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "qel_test/fresh_thread.hpp"
#include "window_tree_fixture.hpp"

namespace {

namespace documents = qel_core::documents;
using Batches = std::vector<std::vector<std::string>>;

// The queue is process-wide: each test starts by handing over what earlier tests left.
void drain_queue() {
    documents::set_documents_handler(
        std::make_shared<const std::function<void(std::vector<std::string>)>>([](std::vector<std::string>) {}));
    documents::deliver_pending_documents();
    documents::set_documents_handler(nullptr);
}

TEST(Documents, CommandLineSelection) {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qel-documents-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "notes.txt").string();
    std::ofstream(file) << "x";
    const std::string missing = (dir / "missing.txt").string();

    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> found;
    } cases[] = {
        {{"--qel-open-files", "-x", "a:b"}, {"-x", "a:b"}},
        {{"--qel-open-url"}, {}},
        {{"--qel-open-url", "--weird", "later"}, {"--weird"}},
        {{"--qel-open-file", "x", "qel://route"}, {"x", "qel://route"}},
        {{"-v", file}, {file}},
        {{"-v", missing}, {}},
        {{dir.string()}, {}},
        {{"", "mailto:someone"}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(documents::documents_from_args(c.args), c.found) << c.args.size();
    std::filesystem::remove_all(dir);

    documents::open_files_from_args();
    EXPECT_TRUE(documents::open_files_from_args().empty());
}

TEST(Documents, LinksGoToTheUrlQueueAndDocumentsWaitForAHandler) {
    qel_test::on_fresh_thread([] {
        window_test::posted();
        drain_queue();
        std::vector<std::string> links;
        documents::set_link_sink([&](std::string link) { links.push_back(std::move(link)); });

        documents::post_open_files({"qel://open/settings", "C:\\games\\save.txt", "file:///tmp/a", ""});
        EXPECT_EQ(links, std::vector<std::string>{"qel://open/settings"});
        EXPECT_EQ(documents::pending_batch_count(), 1u);
        EXPECT_EQ(window_test::posted_count(), 1u);

        // Only links: nothing is queued and no delivery is scheduled.
        documents::post_open_files({"https://example.org", "x-y.z+w:thing"});
        EXPECT_EQ(links.size(), 3u);
        EXPECT_EQ(documents::pending_batch_count(), 1u);
        EXPECT_EQ(window_test::posted_count(), 1u);

        // Odd scheme bytes or a one-letter prefix make a document.
        documents::post_open_files({"a b:c", "x:y", "plain"});
        window_test::run_posted();  // no handler: the batches stay
        EXPECT_EQ(documents::pending_batch_count(), 2u);

        Batches delivered;
        documents::set_documents_handler(
            std::make_shared<const std::function<void(std::vector<std::string>)>>([&](std::vector<std::string> batch) {
                delivered.push_back(batch);
                // A handler may post further documents: no lock is held while it runs.
                if (delivered.size() == 1) documents::post_open_files({"again"});
            }));
        documents::deliver_pending_documents();
        EXPECT_EQ(delivered, (Batches{{"C:\\games\\save.txt", "file:///tmp/a"}, {"a b:c", "x:y", "plain"}, {"again"}}));
        EXPECT_EQ(documents::pending_batch_count(), 0u);
        window_test::run_posted();
        documents::set_documents_handler(nullptr);
        documents::set_link_sink(nullptr);
    });
}

TEST(Documents, LinksPostedBeforeTheUrlQueueExistsAreKept) {
    documents::set_link_sink(nullptr);
    documents::post_open_files({"qel://early"});
    std::vector<std::string> links;
    documents::set_link_sink([&](std::string link) { links.push_back(std::move(link)); });
    EXPECT_EQ(links, std::vector<std::string>{"qel://early"});
    documents::set_link_sink(nullptr);
}

TEST(Documents, UrlsAreTextsWithASchemeSeparator) {
    EXPECT_TRUE(documents::looks_like_url("qel://x"));
    EXPECT_TRUE(documents::looks_like_url("://"));
    EXPECT_FALSE(documents::looks_like_url("mailto:x"));
    EXPECT_FALSE(documents::looks_like_url(""));
}

}  // namespace
