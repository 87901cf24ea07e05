#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel_core/input/events.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace {

using qel_core::NodeId;
using qel_pieces::Text;
using qel_test::on_fresh_thread;
using qel_test::RecordingTree;
using qel_test::with_tree;
namespace leaves = qel_pieces::leaves;

qel_core::NativeEvent link_event(std::string url) {
    return qel_core::NativeEvent{qel_core::EventKind::LinkActivated, std::move(url)};
}

qel_spec::TextRun run(std::size_t start, std::size_t end) {
    qel_spec::TextRun r;
    r.start = start;
    r.end = end;
    r.style.italic = true;
    return r;
}

TEST(LeavesLabel, LinksOpenOnlyWebAndMailAddresses) {
    on_fresh_thread([] {
        RecordingTree& recording = RecordingTree::install();
        recording.support_table[30] = qel_core::tree::Support::Native;
        NodeId root = recording.make_root();
        leaves::Label label(qel_pieces::text_from_str("Read [more](https://example.org)"));
        label.markdown = true;
        NodeId node = leaves::mount_label(std::move(label), root);
        EXPECT_EQ(recording.props_as<leaves::LabelProps>(node)->text, "Read more");
        struct Case {
            const char* url;
            bool opened;
        };
        const Case cases[] = {
            {"https://example.org", true}, {"HTTP://example.org/a", true}, {"mailto:someone@example.org", true},
            {"file:///etc/passwd", false}, {"javascript:alert(1)", false}, {"smb://host/share", false},
            {"no-scheme-at-all", false},   {"#settings", false},  // an app route navigates in place
        };
        for (const Case& c : cases) {
            recording.opened_uris.clear();
            recording.dispatch(node, link_event(c.url));
            EXPECT_EQ(recording.opened_uris, c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{})
                << c.url;
        }

        std::vector<std::string> handled;
        leaves::Label custom(qel_pieces::text_from_str("x"));
        custom.on_link = std::make_shared<const std::function<void(std::string)>>(
            [&](std::string url) { handled.push_back(std::move(url)); });
        NodeId custom_node = leaves::mount_label(std::move(custom), root);
        recording.opened_uris.clear();
        recording.dispatch(custom_node, link_event("file:///x"));
        EXPECT_EQ(handled, std::vector<std::string>{"file:///x"});
        EXPECT_TRUE(recording.opened_uris.empty());
    });
}

TEST(LeavesLabel, WholeLabelLinkIsTappedThroughAWrapperWithoutNativeSupport) {
    with_tree([](RecordingTree& recording, NodeId root) {
        leaves::Label label(qel_pieces::text_from_str("Site"));
        label.link = "https://example.org";
        NodeId outer = leaves::mount_label(std::move(label), root);
        recording.dispatch(outer, qel_core::NativeEvent::tap(1, 1));
        EXPECT_EQ(recording.opened_uris, std::vector<std::string>{"https://example.org"});
    });
}

TEST(LeavesLabel, RunResolution) {
    on_fresh_thread([] {
        RecordingTree& recording = RecordingTree::install();
        recording.support_table[30] = qel_core::tree::Support::Native;
        NodeId root = recording.make_root();

        leaves::Label linked(qel_pieces::text_from_str("one two three"));
        linked.link = "https://example.org";
        linked.runs = {run(4, 7)};
        const auto* props = recording.props_as<leaves::LabelProps>(leaves::mount_label(std::move(linked), root));
        ASSERT_EQ(props->runs.size(), 3u);
        EXPECT_EQ(props->runs[0].end, 4u);
        EXPECT_EQ(props->runs[2].start, 7u);
        EXPECT_EQ(props->runs[2].end, 13u);
        for (const auto& r : props->runs) EXPECT_EQ(r.link, std::optional<std::string>("https://example.org"));
        EXPECT_FALSE(props->runs[0].style.italic);
        EXPECT_TRUE(props->runs[1].style.italic);

        leaves::Label broken(qel_pieces::text_from_str("h\xC3\xA9llo"));
        broken.runs = {run(0, 2)};  // cuts the two-byte character
        EXPECT_TRUE(recording.props_as<leaves::LabelProps>(leaves::mount_label(std::move(broken), root))->runs.empty());

        qel_reactive::Signal<std::string> word{std::string("abcdef")};
        leaves::Label changing(Text::dynamic([word] { return word.get(); }));
        changing.runs = {run(0, 3)};
        NodeId changing_node = leaves::mount_label(std::move(changing), root);
        EXPECT_EQ(recording.props_as<leaves::LabelProps>(changing_node)->runs.size(), 1u);
        word.set("uvwxyz");
        qel_reactive::flush_now();
        ASSERT_EQ(recording.at(changing_node).updates.size(), 1u);
        const auto& update = recording.at(changing_node).updates[0].get<leaves::LabelUpdate>();
        EXPECT_EQ(std::get<leaves::LabelUpdate::TextOnly>(update.change).text, "uvwxyz");
    });
}

TEST(LeavesLabel, SelectionScaleCapAndDivider) {
    with_tree([](RecordingTree& recording, NodeId root) {
        std::vector<std::string> selections;
        leaves::Label label(qel_pieces::text_from_str("h\xC3\xA9llo"));
        label.on_select = std::make_shared<const std::function<void(std::string)>>(
            [&](std::string text) { selections.push_back(std::move(text)); });
        label.max_text_scale = 1.5;
        recording.scale_factor = 2.0;
        NodeId node = leaves::mount_label(std::move(label), root);
        EXPECT_TRUE(recording.at(node).selectable);
        EXPECT_EQ(recording.props_as<leaves::LabelProps>(node)->style.scale, 0.75);
        using qel_core::event::Range;
        for (Range range : {Range{3, 1}, Range{0, 3}, Range{0, 2}, Range{3, 99}}) {
            recording.dispatch(node, qel_core::NativeEvent{qel_core::EventKind::LabelSelection, range});
        }
        EXPECT_EQ(selections, (std::vector<std::string>{"", "h\xC3\xA9", "", "llo"}));

        recording.scale_factor = 1.2;
        qel_core::text_scale_changed();
        qel_reactive::flush_now();
        ASSERT_EQ(recording.at(node).updates.size(), 1u);
        EXPECT_EQ(std::get<leaves::LabelUpdate::Style>(recording.at(node).updates[0].get<leaves::LabelUpdate>().change)
                      .style.scale,
                  1.0);

        NodeId flat = leaves::mount_divider({false}, root);
        NodeId upright = leaves::mount_divider({true}, root);
        EXPECT_EQ(recording.at(flat).kind, "qel.divider");
        EXPECT_TRUE(recording.at(upright).layout);
    });
}

}  // namespace
