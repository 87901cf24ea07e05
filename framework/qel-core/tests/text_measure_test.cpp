#include "qel_core/layout/text_measure.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "qel_core/input/events.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace {

using qel_core::NodeId;
using qel_core::TextMetrics;
using qel_core::TextStyle;
using qel_test::on_fresh_thread;
using qel_test::RecordingTree;
using qel_test::with_tree;

std::string key_of(std::string_view text, const TextStyle& style, double size) {
    std::string key;
    qel_core::write_text_key(key, text, style, size);
    return key;
}

TEST(TextMeasure, KeysSeparateSizeWeightItalicAndFamily) {
    TextStyle sans;
    sans.family = "Sans";
    sans.weight = qel_draw::canvas::FontWeight::Normal;
    EXPECT_EQ(key_of("Hi", sans, 16), "4030000000000000:400:0:4:SansHi");
    EXPECT_NE(key_of("Hi", sans, 16), key_of("Hi", sans, 16.000000000000004));

    TextStyle unset;
    TextStyle thin;
    thin.weight = qel_draw::canvas::FontWeight::Thin;
    EXPECT_EQ(key_of("x", unset, 0), "0:0:0:0:x");
    EXPECT_EQ(key_of("x", thin, 0), "0:100:0:0:x");
    // The length prefix keeps a family ending in text apart from text beginning with it.
    TextStyle ab;
    ab.family = "ab";
    TextStyle a;
    a.family = "a";
    EXPECT_NE(key_of("c", ab, 1), key_of("bc", a, 1));
}

TEST(TextMeasure, WithoutATreeTheEstimateAnswersAndNothingIsCached) {
    on_fresh_thread([] {
        TextMetrics metrics = qel_core::measure_text("abc", TextStyle{}, 10);
        EXPECT_DOUBLE_EQ(metrics.width, 18);
        EXPECT_DOUBLE_EQ(metrics.ink_width, 18);
        EXPECT_DOUBLE_EQ(metrics.height, 12);
        EXPECT_DOUBLE_EQ(metrics.baseline, 9);
        EXPECT_DOUBLE_EQ(metrics.cap_height, 7);
        // Characters, not bytes: "é" is one character of two bytes.
        EXPECT_DOUBLE_EQ(qel_core::measure_text("\xC3\xA9", TextStyle{}, 10).width, 6);
        auto cache = qel_core::tree::TreeState::get().text_cache.borrow_mut();
        EXPECT_TRUE(cache->current.empty());
    });
}

TEST(TextMeasure, GenerationsRotateAndReusedEntriesSurvive) {
    on_fresh_thread([] {
        RecordingTree& recording = RecordingTree::install();
        recording.text_measurer = [](const std::string& text, const TextStyle&, double size) {
            return std::optional<TextMetrics>(TextMetrics{0, 0, 1, 1, static_cast<double>(text.size()), size, 1, 1});
        };
        TextStyle style;
        auto measure = [&](int i) { return qel_core::measure_text("t" + std::to_string(i), style, 12); };

        for (int i = 0; i < 512; ++i) measure(i);
        EXPECT_EQ(recording.measure_calls, 512u);
        measure(0);
        EXPECT_EQ(recording.measure_calls, 512u);  // a hit

        measure(512);  // the 513th distinct text rotates
        {
            auto cache = qel_core::tree::TreeState::get().text_cache.borrow_mut();
            EXPECT_EQ(cache->current.size(), 1u);
            EXPECT_EQ(cache->previous.size(), 512u);
        }
        measure(7);  // found in the previous generation and promoted without asking the tree
        EXPECT_EQ(recording.measure_calls, 513u);
        {
            auto cache = qel_core::tree::TreeState::get().text_cache.borrow_mut();
            EXPECT_EQ(cache->current.size(), 2u);
        }
        // Fill the new generation until it rotates again: text 7 was promoted and survives,
        // text 8 was not and is measured again.
        for (int i = 1000; i < 1511; ++i) measure(i);
        std::size_t calls = recording.measure_calls;
        measure(7);
        EXPECT_EQ(recording.measure_calls, calls);
        measure(8);
        EXPECT_EQ(recording.measure_calls, calls + 1);
    });
}

TEST(TextMeasure, MeasuringFromAHandlerOfTheEpilogueIsNotReentrant) {
    with_tree([](RecordingTree& recording, NodeId root) {
        recording.text_measurer = [root](const std::string&, const TextStyle&, double size) {
            // The backend reports something while it lays text out.
            qel_core::tree::dispatch_event(root, qel_core::NativeEvent::simple(qel_core::EventKind::ButtonPressed));
            return std::optional<TextMetrics>(TextMetrics{0, 0, 0, 0, size, size, 0, 0});
        };
        double nested = 0;
        qel_core::tree::add_event_handler(root, qel_core::tree::make_handler([&](const qel_core::NativeEvent&) {
                                              recording.text_measurer = nullptr;
                                              nested = qel_core::measure_text("nested", TextStyle{}, 10).width;
                                          }));
        EXPECT_DOUBLE_EQ(qel_core::measure_text("outer", TextStyle{}, 20).width, 20);
        EXPECT_DOUBLE_EQ(nested, 36);
    });
}

}  // namespace
