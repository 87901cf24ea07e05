#include <gtest/gtest.h>

#include <map>

#include "qel_core/environment/size_classes.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/windows/windows.hpp"
#include "qel_test/fresh_thread.hpp"
#include "window_tree_fixture.hpp"

namespace {

namespace windows = qel_core::windows;
namespace tree = qel_core::tree;
using qel_core::EventKind;
using qel_core::NativeEvent;
using qel_core::NodeId;
using qel_core::layout::Rect;
using qel_test::on_fresh_thread;
using window_test::posted_count;
using window_test::run_posted;
using window_test::WindowTree;
using windows::RememberedFrame;
using windows::WindowState;

// A frames file kept in memory.
struct Frames {
    std::map<std::string, RememberedFrame> saved;
    Frames() {
        windows::set_frame_store({
            [this](const std::string& key) -> std::optional<RememberedFrame> {
                auto found = saved.find(key);
                if (found == saved.end()) return std::nullopt;
                return found->second;
            },
            [this](const std::string& key, const RememberedFrame& frame) { saved[key] = frame; },
        });
    }
    ~Frames() { windows::set_frame_store({}); }
};

struct App {
    WindowTree& tree = qel_test::RecordingTree::install_as<WindowTree>();
    NodeId main = tree.make_root(720, 780);
    qel_reactive::OwnerKey main_owner = qel_reactive::create_child_owner_of(qel_reactive::root_owner());
    std::vector<std::uint8_t> lifecycle;

    explicit App(std::optional<std::string> frame_key = std::nullopt) {
        window_test::posted();
        tree::set_app_event_route(EventKind::Lifecycle, [this](std::uint64_t, NativeEvent event) {
            if (const auto* phase = event.as<std::uint8_t>()) lifecycle.push_back(*phase);
        });
        qel_spec::AppDescription description = qel_spec::AppDescription::new_description();
        description.frame_key = std::move(frame_key);
        windows::set_app_description(description);
        windows::register_main_window(main, main_owner);
    }

    NodeId open_preferences() {
        windows::register_preferences(std::make_shared<const std::function<void(NodeId)>>([](NodeId) {}),
                                      qel_spec::AppDescription::new_description());
        windows::open_preferences();
        return *windows::window_by_id("qel.preferences");
    }
};

TEST(WindowClose, ClosingTheMainWindowClosesTheAuxiliaryOnesAndQuits) {
    on_fresh_thread([] {
        App app;
        NodeId prefs = app.open_preferences();
        qel_reactive::OwnerKey prefs_owner = windows::window_record(prefs)->owner;
        std::vector<std::string> closed;
        windows::add_close_callback(app.main, [&] { closed.push_back("main"); });
        windows::add_close_callback(prefs, [&] { closed.push_back("prefs"); });

        // The backend's close request is torn down in a later turn, never inside its dispatch.
        app.tree.dispatch(app.main, NativeEvent::simple(EventKind::WindowCloseRequest));
        EXPECT_EQ(windows::window_roots().size(), 2u);
        EXPECT_EQ(posted_count(), 1u);
        run_posted();

        EXPECT_TRUE(windows::window_roots().empty());
        EXPECT_EQ(closed, (std::vector<std::string>{"main", "prefs"}));
        EXPECT_FALSE(qel_reactive::owner_alive(app.main_owner));
        EXPECT_FALSE(qel_reactive::owner_alive(prefs_owner));
        EXPECT_EQ(app.lifecycle, std::vector<std::uint8_t>{7});
        EXPECT_EQ(app.tree.quits, 1);
        EXPECT_EQ(windows::main_window_root(), std::nullopt);
    });
}

TEST(WindowClose, ClosingAnAuxiliaryWindowNeverQuits) {
    on_fresh_thread([] {
        App app;
        NodeId prefs = app.open_preferences();
        NodeId child =
            tree::create_element("qel.container", {}, nullptr, {}, false, false, qel_reactive::root_owner(), {});
        tree::append_child(prefs, child);

        windows::request_close(prefs);
        EXPECT_EQ(app.tree.closed, std::vector<NodeId>{prefs});
        app.tree.dispatch(prefs, NativeEvent::simple(EventKind::WindowCloseRequest));
        run_posted();
        EXPECT_EQ(windows::window_roots(), std::vector<NodeId>{app.main});
        EXPECT_FALSE(app.tree.contains(child));
        EXPECT_EQ(app.tree.quits, 0);
        EXPECT_TRUE(app.lifecycle.empty());

        // The last primary window quits even while an auxiliary cover is open; finishing a window
        // that is gone does nothing.
        NodeId cover = windows::open_window("aux", true, qel_reactive::root_owner(), [](NodeId) {});
        windows::finish_close(app.main);
        EXPECT_EQ(app.tree.quits, 1);
        EXPECT_FALSE(app.tree.contains(cover));
        windows::finish_close(app.main);
        EXPECT_EQ(app.tree.quits, 1);
    });
}

TEST(WindowClose, CoversCloseInTwoSteps) {
    on_fresh_thread([] {
        App app;
        NodeId cover = windows::open_window("sheet", true, qel_reactive::root_owner(), [](NodeId) {});
        std::size_t updates = app.tree.at(cover).updates.size();

        // A removal the cover did not ask for is ignored.
        app.tree.dispatch(cover, NativeEvent::simple(EventKind::CoverDismissed));
        EXPECT_EQ(posted_count(), 0u);

        // The user's close request hides it once; a second one does nothing.
        app.tree.dispatch(cover, NativeEvent{EventKind::BackRequested, true});
        app.tree.dispatch(cover, NativeEvent{EventKind::BackRequested, true});
        windows::request_close(cover);
        EXPECT_EQ(app.tree.at(cover).updates.size(), updates + 1);
        EXPECT_EQ(windows::window_roots().size(), 2u);

        app.tree.dispatch(cover, NativeEvent::simple(EventKind::CoverDismissed));
        run_posted();
        EXPECT_EQ(windows::window_roots(), std::vector<NodeId>{app.main});
        EXPECT_FALSE(app.tree.contains(cover));
        EXPECT_EQ(app.tree.quits, 0);
    });
}

TEST(WindowClose, CoverSizesAreAppliedOnlyWhenTheyChange) {
    on_fresh_thread([] {
        App app;
        NodeId cover = windows::open_window("sheet", false, qel_reactive::root_owner(), [](NodeId) {});
        std::size_t runs = app.tree.layout_runs;
        app.tree.dispatch(cover, NativeEvent{EventKind::SizeChanged, qel_core::event::Pair{300, 400}});
        EXPECT_EQ(app.tree.layout_runs, runs + 1);
        app.tree.dispatch(cover, NativeEvent{EventKind::SizeChanged, qel_core::event::Pair{300, 400}});
        EXPECT_EQ(app.tree.layout_runs, runs + 1);
    });
}

TEST(WindowClose, ANativeResizeSetsTheRootSizeAndTheSizeClasses) {
    on_fresh_thread([] {
        App app;
        std::size_t runs = app.tree.layout_runs;
        app.tree.dispatch(app.main, NativeEvent{EventKind::SizeChanged, qel_core::event::Pair{1300, 950}});
        qel_core::ambient::SizeClasses classes = qel_core::ambient::size_classes_untracked(app.main);
        EXPECT_EQ(classes, (qel_core::ambient::SizeClasses{qel_core::ambient::HeightClass::Expanded,
                                                           qel_core::ambient::WidthClass::Large}));
        EXPECT_GT(app.tree.layout_runs, runs);
    });
}

TEST(WindowClose, DeferredWindowsCloseAtOnce) {
    on_fresh_thread([] {
        App app;
        NodeId root = app.tree.make_root(100, 100);
        windows::add_window(root, "later", true, qel_reactive::create_child_owner_of(qel_reactive::root_owner()),
                            windows::DeferredContent{"Later", nullptr});
        windows::request_close(root);
        EXPECT_EQ(windows::window_roots(), std::vector<NodeId>{app.main});
        EXPECT_TRUE(app.tree.closed.empty());
        EXPECT_EQ(windows::window_roots().size(), 1u);
    });
}

TEST(WindowClose, QuitClosesEveryWindowAndTerminatesOnce) {
    on_fresh_thread([] {
        App app;
        app.open_preferences();
        windows::open_window("sheet", false, qel_reactive::root_owner(), [](NodeId) {});
        windows::quit();
        EXPECT_TRUE(windows::window_roots().empty());
        EXPECT_EQ(app.lifecycle, std::vector<std::uint8_t>{7});
        EXPECT_EQ(app.tree.quits, 1);
    });
}

TEST(WindowFrames, FramesAreSavedUnlessMinimizedOrFullScreen) {
    struct Case {
        WindowState state;
        std::optional<RememberedFrame> saved;
    } cases[] = {
        {WindowState::Normal, RememberedFrame{0, 0, 700, 500, false}},
        {WindowState::Maximized, RememberedFrame{0, 0, 700, 500, true}},
        {WindowState::Minimized, std::nullopt},
        {WindowState::FullScreen, std::nullopt},
    };
    for (const Case& c : cases) {
        on_fresh_thread([&] {
            Frames frames;
            App app("main");
            app.tree.set_frame(app.main, Rect{0, 0, 700, 500});
            windows::set_state(app.main, c.state);
            windows::save_frames();
            if (c.saved) {
                ASSERT_EQ(frames.saved.count("main"), 1u);
                EXPECT_EQ(frames.saved["main"], *c.saved);
            } else {
                EXPECT_TRUE(frames.saved.empty());
            }
            // The same rule when the window closes.
            frames.saved.clear();
            windows::finish_close(app.main);
            EXPECT_EQ(frames.saved.count("main"), c.saved ? 1u : 0u);
        });
    }
}

TEST(WindowFrames, AWindowWithoutAFrameSavesNothing) {
    on_fresh_thread([] {
        Frames frames;
        App app("main");
        windows::save_frames();
        EXPECT_TRUE(frames.saved.empty());
    });
}

TEST(WindowFrames, ARememberedFrameIsReappliedAndItsMaximizedFlagRestored) {
    on_fresh_thread([] {
        Frames frames;
        frames.saved["main"] = RememberedFrame{10, 20, 800, 600, true};
        App app("main");
        qel_reactive::flush();
        EXPECT_EQ(windows::window_record(app.main)->frame_key, "main");
        ASSERT_EQ(app.tree.window_sizes.size(), 1u);
        EXPECT_EQ(app.tree.window_sizes[0].second, (qel_core::layout::Size{800, 600}));
        EXPECT_EQ(app.tree.states, (std::vector<std::pair<NodeId, WindowState>>{{app.main, WindowState::Maximized}}));
    });
    on_fresh_thread([] {
        Frames frames;
        App app("unknown");
        qel_reactive::flush();
        EXPECT_TRUE(app.tree.window_sizes.empty());
        EXPECT_TRUE(app.tree.states.empty());
    });
}

TEST(WindowFrames, AFrameIsVisibleWhenEnoughOfItLiesOnAMonitor) {
    const std::vector<Rect> monitor{Rect{0, 0, 1920, 1080}};
    struct Case {
        RememberedFrame frame;
        bool visible;
    } cases[] = {
        {{1920 - 63, 100, 800, 600, false}, false},      {{1920 - 64, 100, 800, 600, false}, true},
        {{1920 - 64, 1080 - 32, 800, 600, false}, true}, {{1920 - 64, 1080 - 31, 800, 600, false}, false},
        {{-790, -590, 800, 600, false}, false},          {{-736, -568, 800, 600, false}, true},
    };
    for (const Case& c : cases) {
        windows::FrameRequest request = windows::frame_request_for(c.frame, monitor);
        EXPECT_EQ(request.visible, c.visible) << c.frame.x << "," << c.frame.y;
        EXPECT_EQ(request.size, (qel_core::layout::Size{c.frame.width, c.frame.height}));
    }
    EXPECT_FALSE(windows::frame_request_for({0, 0, 800, 600, false}, {}).visible);
}

}  // namespace
