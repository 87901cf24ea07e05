#include "qel_core/environment/urls.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qel_core/nav/nav.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"
#include "task_loop.hpp"

namespace {

namespace urls = qel_core::urls;
namespace nav = qel_core::nav;
using Strings = std::vector<std::string>;

// The app's outer stack shows "settings"; the settings page's own stack takes any page.
nav::StackSpec open_stack(std::shared_ptr<Strings> pages, bool outer = true) {
    nav::StackSpec spec;
    spec.order = outer ? 1 : 2;
    spec.select = [pages, outer](const std::string& segment) {
        pages->clear();
        if (!outer) return segment.empty();
        if (segment == "settings") pages->push_back(segment);
        return segment.empty() || segment == "settings";
    };
    spec.push = [pages, outer](const std::string& segment) {
        if (outer) return false;
        pages->push_back(segment);
        return true;
    };
    spec.name = [pages] { return pages->empty() ? std::string() : pages->back(); };
    spec.segments = [pages] { return *pages; };
    spec.is_active = [] { return true; };
    return spec;
}

TEST(UrlQueue, UrlsPostedBeforeTheBackendWaitForTheFirstDrain) {
    qel_test::on_fresh_thread([] {
        Strings offered;
        urls::add_url_handler([&](const std::string& address) {
            offered.push_back("first " + address);
            return address.starts_with("game:");
        });
        urls::add_url_handler([&](const std::string& address) {
            offered.push_back("second " + address);
            return true;
        });
        urls::post_url("");
        urls::post_url("game:one");
        urls::post_url("other:two");
        urls::drain_urls();
        EXPECT_EQ(offered, (Strings{"first game:one", "first other:two", "second other:two"}));
    });
}

TEST(UrlQueue, AnUnclaimedUrlOpensItsRoute) {
    qel_test::on_fresh_thread([] {
        qel_core_test::TaskLoop& loop = qel_core_test::TaskLoop::fresh();
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        auto pages = std::make_shared<Strings>();
        auto inner = std::make_shared<Strings>();
        nav::register_stack(open_stack(pages));
        nav::register_stack(open_stack(inner, false));
        urls::post_url("app://settings/language");
        urls::post_url("app://settings/about");  // drained in the same run: replaces the first
        loop.run_posted();
        EXPECT_EQ(nav::current_route(), "settings/about");
        EXPECT_EQ(*inner, Strings{"about"});
        EXPECT_TRUE(recording.opened_uris.empty());
    });
}

TEST(UrlQueue, OnlyWebAndMailUrlsThatMatchNoRouteReachTheOpener) {
    qel_test::on_fresh_thread([] {
        qel_core_test::TaskLoop& loop = qel_core_test::TaskLoop::fresh();
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        nav::register_stack(open_stack(std::make_shared<Strings>()));
        for (const char* address : {"https://example.org/news", "file:///etc/passwd", "mailto:someone@example.org",
                                    "javascript://alert(1)"}) {
            urls::post_url(address);
            loop.run_posted();
        }
        EXPECT_EQ(recording.opened_uris, (Strings{"https://example.org/news", "mailto:someone@example.org"}));
        EXPECT_TRUE(urls::opener_allowed("HTTP://x"));
        EXPECT_FALSE(urls::opener_allowed("settings/about"));
    });
}

}  // namespace
