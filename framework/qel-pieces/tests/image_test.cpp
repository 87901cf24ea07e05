#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "qel_core/layout/decorators.hpp"
#include "qel_pieces/image.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace {

using qel_core::NodeId;
using qel_pieces::image::ImagePiece;
using qel_pieces::image::ImageProps;
using qel_pieces::image::ImageSource;
using qel_pieces::image::ImageSourceUpdate;
using qel_test::on_fresh_thread;
using qel_test::RecordingTree;
using qel_test::with_tree;

TEST(ImageSource, EqualOnlyInTheSameForm) {
    static const char kName[] = "star";
    static const char kOther[] = "star";
    auto shared = std::make_shared<const std::string>("star");
    struct Row {
        const char* what;
        ImageSource a;
        ImageSource b;
        bool equal;
    };
    const Row rows[] = {
        {"owned by bytes", std::string("star"), std::string("star"), true},
        {"owned differs", std::string("star"), std::string("moon"), false},
        {"same shared object", shared, shared, true},
        {"equal text in two shared objects", shared, std::make_shared<const std::string>("star"), false},
        {"static at one address", ImageSource::from_static(kName), ImageSource::from_static(kName), true},
        {"static at two addresses", ImageSource::from_static(kName), ImageSource::from_static(kOther), false},
        {"static against owned", ImageSource::from_static(kName), std::string("star"), false},
        {"shared against owned", shared, std::string("star"), false},
    };
    for (const Row& row : rows) EXPECT_EQ(row.a == row.b, row.equal) << row.what;
}

TEST(ImagePiece, FixedSourceMountsPropsWithoutLaterUpdates) {
    with_tree([](RecordingTree& recording, NodeId root) {
        static const char kName[] = "board";
        ImagePiece piece;
        piece.source = ImageSource::from_static(kName);
        piece.color = qel_pieces::canvas::Color::literal({1, 0, 0, 1});
        piece.flags = {1, 2, 3};
        NodeId node = qel_pieces::image::mount_image(std::move(piece), root);
        qel_reactive::flush_now();
        EXPECT_EQ(recording.at(node).kind, "qel.image");
        const ImageProps* props = recording.props_as<ImageProps>(node);
        ASSERT_NE(props, nullptr);
        EXPECT_EQ(*props, (ImageProps{std::nullopt,
                                      ImageSource::from_static(kName),
                                      qel_pieces::canvas::Color::literal({1, 0, 0, 1}),
                                      {1, 2, 3},
                                      nullptr}));
        EXPECT_EQ(std::dynamic_pointer_cast<qel_core::layout::AspectLayout>(recording.at(node).layout), nullptr);
        EXPECT_TRUE(recording.at(node).updates.empty());
    });
}

TEST(ImagePiece, EncodedBytesReachTheElementAsTheyWereGiven) {
    with_tree([](RecordingTree& recording, NodeId root) {
        auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'});
        ImagePiece piece;
        piece.encoded = bytes;
        NodeId node = qel_pieces::image::mount_image(std::move(piece), root);
        const ImageProps* props = recording.props_as<ImageProps>(node);
        ASSERT_NE(props, nullptr);
        EXPECT_EQ(props->encoded, bytes);
    });
}

TEST(ImagePiece, AspectRatioSizesTheElement) {
    with_tree([](RecordingTree& recording, NodeId root) {
        ImagePiece piece;
        piece.aspect_ratio = 2.0;
        piece.source = std::string("tile");
        NodeId node = qel_pieces::image::mount_image(std::move(piece), root);
        auto aspect = std::dynamic_pointer_cast<qel_core::layout::AspectLayout>(recording.at(node).layout);
        ASSERT_NE(aspect, nullptr);
        EXPECT_EQ(aspect->ratio, 2.0);
        EXPECT_EQ(recording.props_as<ImageProps>(node)->aspect_ratio, std::optional(2.0));
    });
}

TEST(ImagePiece, FunctionSourceSendsOnlyChangedNames) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_reactive::Signal<int> level{1};
        ImageSource source = ImageSource::dynamic([level] { return std::string(level.get() < 3 ? "low" : "high"); });
        int outer_runs = 0;
        NodeId node;
        // Mounting reads the function without tracking: the surrounding effect does not depend on it.
        qel_reactive::Effect outer([&] {
            if (++outer_runs > 1) return;
            ImagePiece piece;
            piece.source = source;
            node = qel_pieces::image::mount_image(std::move(piece), root);
        });
        qel_reactive::flush_now();
        EXPECT_EQ(recording.props_as<ImageProps>(node)->source, ImageSource(std::string("low")));

        level.set(2);
        qel_reactive::flush_now();
        EXPECT_TRUE(recording.at(node).updates.empty());

        level.set(3);
        qel_reactive::flush_now();
        ASSERT_EQ(recording.at(node).updates.size(), 1u);
        const auto* update = recording.at(node).updates[0].get_if<ImageSourceUpdate>();
        ASSERT_NE(update, nullptr);
        EXPECT_EQ(update->source, ImageSource(std::string("high")));
        EXPECT_EQ(outer_runs, 1);
    });
}

}  // namespace
