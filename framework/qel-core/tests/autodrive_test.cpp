#include "qel_core/diagnostics/autodrive.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qel/testing/capture_logger.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"

namespace {

using qel_core::EventKind;
using qel_core::NativeEvent;
using qel_core::NodeId;
namespace tree = qel_core::tree;
namespace event = qel_core::event;
using Strings = std::vector<std::string>;

struct ShotTree : qel_test::RecordingTree {
    bool fail = false;
    tree::CaptureResult capture_main_window() override {
        if (fail) return std::unexpected(std::string("no window"));
        return tree::CapturedImage{1, 1, 1, {1, 2, 3, 4}};
    }
};

std::string describe_event(const NativeEvent& e) {
    switch (e.kind) {
        case EventKind::Tap:
            return fmt::format("tap {},{}", e.as<event::Point>()->x, e.as<event::Point>()->y);
        case EventKind::Drag: {
            const auto* d = e.as<event::Drag>();
            return fmt::format("drag {} {},{} {},{}", static_cast<int>(d->phase), d->x, d->y, d->dx, d->dy);
        }
        case EventKind::TextChanged:
            return "text " + *e.as<std::string>();
        case EventKind::ValueChanged:
            return fmt::format("value {}", *e.as<double>());
        case EventKind::SwitchFlipped:
            return fmt::format("toggle {}", *e.as<bool>());
        case EventKind::SelectionChanged:
            return fmt::format("select {}", static_cast<std::int64_t>(*e.as<std::uint64_t>()));
        case EventKind::ButtonPressed:
            return "press";
        default:
            return fmt::format("event {}", qel_core::wire_number(e.kind));
    }
}

class Autodrive : public ::testing::Test {
protected:
    void drive(ShotTree& recording, const std::string& script, std::vector<std::string> ids, Strings& heard) {
        NodeId root = recording.make_root();
        for (const std::string& id : ids) {
            NodeId element = tree::mount_element(root, "qel.container", {}, {});
            tree::set_element_id(element, id);
            recording.set_frame(element, {0, 0, 100, 40});
            tree::add_event_handler(element, tree::make_handler([&heard, id](const NativeEvent& e) {
                                        heard.push_back(id + ": " + describe_event(e));
                                    }));
        }
        qel_core::autodrive::run(script);
    }
};

TEST_F(Autodrive, DrivesTheRecordingTreeCommandByCommand) {
    qel_test::on_fresh_thread([&] {
        std::string shot =
            (std::filesystem::temp_directory_path() / ("qel-autodrive-" + std::to_string(::getpid()))).string();
        ShotTree& recording = qel_test::RecordingTree::install_as<ShotTree>();
        Strings heard;
        drive(recording,
              "shot:" + shot +
                  ";start:tap:extra;;name:text:hello world;volume:value:0.25;flag:toggle:TRUE;"
                  "flag:toggle:true;list:select:+3;list:select:3x;panel:drag:10:-20;panel:drag:10;panel:drag:a:b;"
                  "start:press;start:jump;start;volume:value:abc",
              {"start", "name", "volume", "flag", "list", "panel"}, heard);
        EXPECT_EQ(heard, (Strings{"start: tap 50,20", "name: event 43", "name: text hello world", "volume: value 0.25",
                                  "flag: toggle false", "flag: toggle true", "list: select 3", "list: select -1",
                                  "panel: drag 0 50,20 0,0", "panel: drag 1 60,0 10,-20", "panel: drag 2 60,0 10,-20",
                                  "panel: drag 0 50,20 0,0", "panel: drag 1 50,20 0,0", "panel: drag 2 50,20 0,0",
                                  "panel: drag 0 50,20 0,0", "panel: drag 1 50,20 0,0", "panel: drag 2 50,20 0,0",
                                  "start: press", "volume: value 0"}));
        std::ifstream written(shot, std::ios::binary);
        std::stringstream bytes;
        bytes << written.rdbuf();
        EXPECT_EQ(bytes.str(), std::string("\x01\x02\x03\x04", 4));
        std::filesystem::remove(shot);
    });
}

TEST_F(Autodrive, MissingElementsAndFailedShotsAreLoggedAndSkipped) {
    auto* logger = qel::testing::CaptureLogger::install();
    ASSERT_NE(logger, nullptr);
    qel_test::on_fresh_thread([&] {
        logger->clear();
        ShotTree& recording = qel_test::RecordingTree::install_as<ShotTree>();
        recording.fail = true;
        Strings heard;
        drive(recording, "ghost:tap;shot:C:\\shots\\one;start:tap", {"start"}, heard);
        EXPECT_EQ(heard, Strings{"start: tap 50,20"});
        EXPECT_EQ(logger->count(qel::log::Level::Warn, "qel autodrive: id \"ghost\" not found"), 1u);
        EXPECT_EQ(logger->count(qel::log::Level::Warn, "qel autodrive: snapshot failed: no window"), 1u);
    });
}

}  // namespace
