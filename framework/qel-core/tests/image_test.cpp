#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "qel_core/environment/image.hpp"
#include "qel_core/tasks/local_tasks.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"
#include "task_loop.hpp"

namespace image = qel_core::image;
namespace present = qel_core::present;
using image::DecodeAnswer;
using image::Image;
using image::ImageInfo;
using qel_core_test::TaskLoop;

namespace {

const std::vector<std::uint8_t> kPngHead = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13};

// Decodes "PNG" bytes by their signature, at once or when the test says so; records releases.
struct ImageTree : qel_test::RecordingTree {
    bool answer_during_call = true;
    std::vector<std::uint64_t> decode_keys;
    std::vector<std::uint64_t> released;
    std::vector<bool> released_while_busy;
    std::vector<std::uint8_t> formats = {0, 1, 5, 4};
    std::optional<Image> held;  // dropped inside a tree call by `run_layout`

    ImageTree() {
        support_table[65] = qel_core::tree::Support::Native;
        support_table[68] = qel_core::tree::Support::Native;
        support_table[69] = qel_core::tree::Support::Native;
    }
    void decode_image(std::vector<std::uint8_t> bytes, std::uint64_t key) override {
        decode_keys.push_back(key);
        pending_answers.push_back({key, answer_for(bytes)});
        if (answer_during_call) answer_pending();
    }
    void cancel_image_load(std::uint64_t key) override {
        released.push_back(key);
        released_while_busy.push_back(qel_core::tree::TreeState::get().settling);
    }
    std::vector<std::uint8_t> image_format_codes() override { return formats; }
    void run_layout() override { held.reset(); }

    void answer_pending() {
        std::vector<std::pair<std::uint64_t, DecodeAnswer>> answers;
        answers.swap(pending_answers);
        for (auto& [key, answer] : answers) {
            dispatch_to_app({qel_core::EventKind::ImageDecoded, qel_core::event::Keyed{key, std::move(answer)}});
        }
    }

private:
    static DecodeAnswer answer_for(const std::vector<std::uint8_t>& bytes) {
        if (bytes.size() < 8 || !std::equal(kPngHead.begin(), kPngHead.begin() + 8, bytes.begin())) {
            return std::unexpected(image::ImageError::Failed);
        }
        return ImageInfo{16, 8, 1.0, qel_spec::ImageFormat::Png, true};
    }
    std::vector<std::pair<std::uint64_t, DecodeAnswer>> pending_answers;
};

image::Bytes png() { return std::make_shared<const std::vector<std::uint8_t>>(kPngHead); }
image::Bytes junk() { return std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3}); }

TEST(ImageDecoding, TheFirstPollOfValidBytesGivesAnImageReleasedWithItsLastCopy) {
    qel_test::on_fresh_thread([] {
        auto& tree = qel_test::RecordingTree::install_as<ImageTree>();
        image::DecodeBytes decode = image::new_source(png());
        auto ready = decode.poll(present::TaskWaker(1));
        ASSERT_TRUE(ready && ready->has_value());
        Image first = **ready;
        ready.reset();
        EXPECT_EQ(first.info(), (ImageInfo{16, 8, 1.0, qel_spec::ImageFormat::Png, true}));
        {
            Image copy = first;
            (void)copy;
        }
        EXPECT_TRUE(tree.released.empty());
        std::uint64_t id = first.id();
        first = Image(99, {});
        EXPECT_EQ(tree.released, (std::vector<std::uint64_t>{id}));
    });
}

TEST(ImageDecoding, BadBytesAndAnUnsupportedTreeGiveErrorsAndNothingToRelease) {
    qel_test::on_fresh_thread([] {
        auto& tree = qel_test::RecordingTree::install_as<ImageTree>();
        auto failed = image::new_source(junk()).poll(present::TaskWaker(1));
        ASSERT_TRUE(failed);
        EXPECT_EQ(*failed, std::unexpected(image::ImageError::Failed));

        tree.support_table[65] = qel_core::tree::Support::NotOffered;
        auto unsupported = image::new_source(png()).poll(present::TaskWaker(1));
        ASSERT_TRUE(unsupported);
        EXPECT_EQ(*unsupported, std::unexpected(image::ImageError::Unsupported));
        EXPECT_EQ(tree.decode_keys.size(), 1u);
        EXPECT_TRUE(tree.released.empty());
    });
}

TEST(ImageDecoding, TwoDecodesGetConsecutiveRequestAndImageIds) {
    qel_test::on_fresh_thread([] {
        auto& tree = qel_test::RecordingTree::install_as<ImageTree>();
        tree.answer_during_call = false;
        EXPECT_EQ(image::start_decode(png(), nullptr), 1u);
        EXPECT_EQ(image::start_decode(png(), nullptr), 2u);
        EXPECT_EQ(tree.decode_keys, (std::vector<std::uint64_t>{1, 2}));
    });
}

TEST(ImageDecoding, AnAwaitingTaskIsWokenByTheBackendsLaterAnswer) {
    qel_test::on_fresh_thread([] {
        TaskLoop& loop = TaskLoop::fresh();
        auto& tree = qel_test::RecordingTree::install_as<ImageTree>();
        tree.answer_during_call = false;
        auto sizes = std::make_shared<std::vector<double>>();
        auto task = [](std::shared_ptr<std::vector<double>> sizes) -> present::Future<> {
            std::expected<Image, image::ImageError> decoded = co_await image::new_source(png());
            sizes->push_back(decoded ? decoded->info().width : -1);
        };
        present::spawn(task(sizes));
        EXPECT_TRUE(sizes->empty());
        tree.answer_pending();
        loop.run_posted();
        EXPECT_EQ(*sizes, (std::vector<double>{16}));
        // The task dropped its image when it finished.
        EXPECT_EQ(tree.released, (std::vector<std::uint64_t>{1}));
    });
}

TEST(ImageDecoding, AnAnswerNobodyTakesIsReleasedOnce) {
    qel_test::on_fresh_thread([] {
        TaskLoop& loop = TaskLoop::fresh();
        auto& tree = qel_test::RecordingTree::install_as<ImageTree>();
        tree.answer_during_call = false;
        {
            // Answered after its first poll, dropped before the next.
            image::DecodeBytes decode = image::new_source(png());
            EXPECT_FALSE(decode.poll(present::TaskWaker(1)));
            tree.answer_pending();
        }
        EXPECT_EQ(tree.released, (std::vector<std::uint64_t>{1}));
        {
            // Dropped before its answer arrives: the answer is released on arrival.
            image::DecodeBytes decode = image::new_source(png());
            EXPECT_FALSE(decode.poll(present::TaskWaker(2)));
        }
        tree.answer_pending();
        EXPECT_EQ(tree.released, (std::vector<std::uint64_t>{1, 2}));
        // An answer for an image nobody asked for is dropped.
        tree.dispatch_to_app(
            {qel_core::EventKind::ImageDecoded, qel_core::event::Keyed{77, DecodeAnswer(ImageInfo{})}});
        EXPECT_EQ(tree.released.size(), 2u);
        loop.run_posted();
    });
}

TEST(ImageDecoding, AnImageDroppedDuringATreeCallIsReleasedByThatCallsSettlePass) {
    qel_test::on_fresh_thread([] {
        auto& tree = qel_test::RecordingTree::install_as<ImageTree>();
        auto ready = image::new_source(png()).poll(present::TaskWaker(1));
        ASSERT_TRUE(ready && ready->has_value());
        tree.held = **ready;
        ready.reset();
        qel_core::tree::run_layout();
        EXPECT_EQ(tree.released, (std::vector<std::uint64_t>{1}));
        EXPECT_EQ(tree.released_while_busy, (std::vector<bool>{true}));
    });
}

TEST(ImageDecoding, CallbacksAndSlotsReceiveTheAnswersOfTheOtherOperations) {
    qel_test::on_fresh_thread([] {
        TaskLoop::fresh();
        auto& tree = qel_test::RecordingTree::install_as<ImageTree>();
        std::vector<image::BytesAnswer> encoded;
        std::uint64_t encode = image::expect_encode(nullptr, [&](image::BytesAnswer a) { encoded.push_back(a); });
        auto export_slot = std::make_shared<image::ResultSlot<image::BytesAnswer>>();
        std::uint64_t pdf = image::expect_export(export_slot);
        auto render_slot = std::make_shared<image::ImageSource>();
        image::RenderRequest render = image::expect_render(render_slot);
        render_slot->dropped = true;

        using qel_core::EventKind;
        using qel_core::event::Keyed;
        using Encoded = std::vector<std::uint8_t>;
        tree.dispatch_to_app({EventKind::ImageEncoded, Keyed{encode, image::BytesAnswer(Encoded{7})}});
        tree.dispatch_to_app({EventKind::ImageEncoded, Keyed{encode, image::BytesAnswer(Encoded{8})}});
        tree.dispatch_to_app({EventKind::PdfExported, Keyed{pdf, std::string("not bytes")}});
        tree.dispatch_to_app({EventKind::DrawListRendered, Keyed{render.image_id, DecodeAnswer(ImageInfo{})}});

        EXPECT_EQ(encoded, (std::vector<image::BytesAnswer>{std::vector<std::uint8_t>{7}}));
        EXPECT_EQ(*export_slot->answer.borrow_mut(), image::BytesAnswer(std::unexpected(image::ImageError::Failed)));
        // The render's requester is gone: its image goes at once.
        EXPECT_EQ(tree.released, (std::vector<std::uint64_t>{render.image_id}));
    });
}

TEST(ImageCapabilities, AskedWhenTheTreeIsInstalledAndNotCachedWithoutOne) {
    qel_test::on_fresh_thread([] {
        EXPECT_EQ(image::capabilities(), (std::array<bool, 3>{false, false, false}));
        auto& tree = qel_test::RecordingTree::install_as<ImageTree>();
        // Answered at installation and kept.
        tree.formats = {};
        tree.support_table[68] = qel_core::tree::Support::NotOffered;
        EXPECT_EQ(image::capabilities(), (std::array<bool, 3>{true, true, true}));
    });
}

TEST(ImageCapabilities, PngIsNotAskedWhenTheFirstFeatureIsMissing) {
    qel_test::on_fresh_thread([] {
        auto& tree = qel_test::RecordingTree::install_as<ImageTree>();
        tree.support_table[68] = qel_core::tree::Support::NotOffered;
        EXPECT_EQ(image::capabilities(), (std::array<bool, 3>{false, true, false}));
    });
}

}  // namespace
