#include "qel_core/windows/windows.hpp"

#include <gtest/gtest.h>

#include "qel_core/environment/size_classes.hpp"
#include "qel_core/layout/panel.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/windows/window_root.hpp"
#include "qel_test/fresh_thread.hpp"
#include "window_tree_fixture.hpp"

namespace {

namespace windows = qel_core::windows;
namespace tree = qel_core::tree;
using qel_core::NodeId;
using qel_test::on_fresh_thread;
using window_test::run_posted;
using window_test::WindowTree;
using windows::CoverAction;
using windows::CoverPresentation;
using windows::CoverViewProps;
using windows::WindowState;

struct Fixture {
    WindowTree& tree = qel_test::RecordingTree::install_as<WindowTree>();
    NodeId main = tree.make_root(720, 780);

    Fixture() {
        window_test::posted();
        windows::register_main_window(main, qel_reactive::create_child_owner_of(qel_reactive::root_owner()));
    }

    // Registers a preferences builder that mounts one child and remembers where it built.
    void register_preferences(qel_spec::AppDescription spec = qel_spec::AppDescription::new_description()) {
        windows::register_preferences(std::make_shared<const std::function<void(NodeId)>>([this](NodeId parent) {
                                          built_under.push_back(parent);
                                          window_root_seen = tree::current_window_root();
                                          NodeId child = tree::create_element("qel.container", {}, nullptr, {}, false,
                                                                              false, qel_reactive::current_owner(), {});
                                          tree::append_child(parent, child);
                                          if (child_frame) this->tree.set_frame(child, *child_frame);
                                      }),
                                      std::move(spec));
    }

    std::vector<CoverViewProps> cover_updates(NodeId cover) const {
        std::vector<CoverViewProps> updates;
        for (const qel_core::AnyValue& update : tree.at(cover).updates) {
            if (const auto* props = update.get_if<CoverViewProps>()) updates.push_back(*props);
        }
        return updates;
    }

    std::vector<NodeId> built_under;
    std::optional<NodeId> window_root_seen;
    std::optional<qel_core::layout::Rect> child_frame;
};

TEST(Windows, TheMainWindowIsRecordedActiveAndAnswersTheLookups) {
    on_fresh_thread([] {
        Fixture f;
        EXPECT_EQ(windows::window_roots(), std::vector<NodeId>{f.main});
        EXPECT_EQ(windows::main_window_root(), f.main);
        EXPECT_EQ(windows::frontmost_root(), f.main);
        EXPECT_EQ(windows::key_window_root(), f.main);
        EXPECT_EQ(f.tree.at(f.main).handlers.size(), 1u);
        std::optional<windows::WindowRecord> record = windows::window_record(f.main);
        ASSERT_TRUE(record);
        EXPECT_FALSE(record->auxiliary);
        EXPECT_TRUE(record->active);
        EXPECT_FALSE(record->id);

        // Deactivated, nothing is frontmost and the key window falls back to the tree's main root.
        f.tree.dispatch(f.main, qel_core::NativeEvent{qel_core::EventKind::WindowActive, false});
        EXPECT_EQ(windows::frontmost_root(), std::nullopt);
        EXPECT_EQ(windows::key_window_root(), f.main);
    });
}

TEST(Windows, EveryChangeOfTheListWritesTheWindowSignal) {
    on_fresh_thread([] {
        Fixture f;
        qel_reactive::Trigger signal = windows::windows_signal();
        std::uint64_t before = signal.revision().value();
        f.register_preferences();
        windows::open_preferences();
        EXPECT_GT(signal.revision().value(), before);
        before = signal.revision().value();
        windows::activate_window(f.main);
        EXPECT_EQ(signal.revision().value(), before + 1);
    });
}

TEST(Windows, PreferencesOpenNativelyOnceAndThenActivate) {
    on_fresh_thread([] {
        Fixture f;
        qel_spec::AppDescription spec = qel_spec::AppDescription::new_description();
        spec.window_id = "something-else";
        f.register_preferences(spec);

        EXPECT_TRUE(windows::open_preferences());
        ASSERT_EQ(f.tree.opened_specs.size(), 1u);
        const auto* handed = f.tree.opened_specs[0].get_if<qel_spec::AppDescription>();
        ASSERT_NE(handed, nullptr);
        EXPECT_FALSE(handed->window_id);

        std::optional<NodeId> prefs = windows::window_by_id("qel.preferences");
        ASSERT_TRUE(prefs);
        EXPECT_EQ(f.built_under, std::vector<NodeId>{*prefs});
        EXPECT_EQ(f.window_root_seen, *prefs);
        EXPECT_EQ(tree::current_window_root(), std::nullopt);
        EXPECT_EQ(windows::find_window("qel.preferences"), *prefs);
        EXPECT_TRUE(windows::window_record(*prefs)->auxiliary);
        EXPECT_EQ(windows::frontmost_root(), *prefs);
        EXPECT_FALSE(windows::window_record(f.main)->active);

        windows::activate_window(f.main);
        EXPECT_TRUE(windows::open_preferences());
        EXPECT_EQ(f.tree.opened_specs.size(), 1u);
        EXPECT_EQ(windows::frontmost_root(), *prefs);
        EXPECT_EQ(windows::window_roots().size(), 2u);
    });
}

// A keyed window opens once with its title, size and kind; each key has a window of its own, and
// opening a key again brings its window back.
TEST(Windows, KeyedWindowsOpenOncePerKeyWithTheirSpecAndKind) {
    on_fresh_thread([] {
        Fixture f;
        int builds = 0;
        auto builder = std::make_shared<const std::function<void(NodeId)>>([&](NodeId) { ++builds; });
        qel_spec::AppDescription about = qel_spec::AppDescription::new_description();
        about.name = "About Quindle";
        about.window_size = {320, 480};
        about.window_id = "ignored";

        const NodeId first = windows::open_keyed_window(about, "qel.about", windows::WindowKind::About, builder);
        ASSERT_EQ(f.tree.opened_specs.size(), 1u);
        EXPECT_EQ(f.tree.opened_kinds, std::vector<windows::WindowKind>{windows::WindowKind::About});
        const auto* handed = f.tree.opened_specs[0].get_if<qel_spec::AppDescription>();
        ASSERT_NE(handed, nullptr);
        EXPECT_EQ(handed->name, "About Quindle");
        EXPECT_EQ(handed->window_size.width, 320);
        EXPECT_EQ(handed->window_size.height, 480);
        EXPECT_FALSE(handed->window_id);
        EXPECT_EQ(builds, 1);
        EXPECT_EQ(windows::find_window("qel.about"), first);

        windows::activate_window(f.main);
        EXPECT_EQ(windows::open_keyed_window(about, "qel.about", windows::WindowKind::About, builder), first);
        EXPECT_EQ(f.tree.opened_specs.size(), 1u);
        EXPECT_EQ(builds, 1);
        EXPECT_EQ(windows::frontmost_root(), first);

        const NodeId page =
            windows::open_keyed_window(about, "qel.settings.sound", windows::WindowKind::Settings, builder);
        EXPECT_NE(page, first);
        EXPECT_EQ(f.tree.opened_kinds,
                  (std::vector<windows::WindowKind>{windows::WindowKind::About, windows::WindowKind::Settings}));
        EXPECT_EQ(builds, 2);
    });
}

TEST(Windows, WithoutRegistrationsNothingOpens) {
    on_fresh_thread([] {
        Fixture f;
        EXPECT_FALSE(windows::open_preferences());
        EXPECT_FALSE(windows::open_about());
        EXPECT_TRUE(f.tree.opened_specs.empty());

        int about_runs = 0;
        windows::register_about(std::make_shared<const std::function<void()>>([&] { ++about_runs; }));
        EXPECT_TRUE(windows::open_about());
        EXPECT_EQ(about_runs, 1);
    });
}

TEST(Windows, FitContentHeightShortensOnlyToContentAboveTheWindowHeight) {
    struct Case {
        std::optional<qel_core::layout::Rect> child_frame;
        std::optional<double> resized_height;
    } cases[] = {
        {qel_core::layout::Rect{0, 20, 400, 480}, 500.0},
        {qel_core::layout::Rect{0, 0, 400, 800}, std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        on_fresh_thread([&] {
            Fixture f;
            qel_spec::AppDescription spec = qel_spec::AppDescription::new_description();
            spec.window_size = {560, 780};
            spec.fit_content_height = true;
            f.child_frame = c.child_frame;
            f.register_preferences(spec);
            windows::open_preferences();
            NodeId prefs = *windows::window_by_id("qel.preferences");
            if (c.resized_height) {
                ASSERT_EQ(f.tree.window_sizes.size(), 1u);
                EXPECT_EQ(f.tree.window_sizes[0].first, prefs);
                EXPECT_EQ(f.tree.window_sizes[0].second, (qel_core::layout::Size{560, *c.resized_height}));
            } else {
                EXPECT_TRUE(f.tree.window_sizes.empty());
            }
        });
    }
}

TEST(Windows, PreferencesFallBackToACoverOverTheMainWindow) {
    on_fresh_thread([] {
        Fixture f;
        f.tree.can_open = false;
        f.register_preferences();
        EXPECT_TRUE(windows::open_preferences());

        std::optional<NodeId> cover = windows::window_by_id("qel.preferences");
        ASSERT_TRUE(cover);
        EXPECT_EQ(f.tree.at(*cover).kind, "qel.cover");
        EXPECT_EQ(f.tree.at(*cover).parent, f.main);
        ASSERT_NE(f.tree.props_as<windows::CoverNodeProps>(*cover), nullptr);
        EXPECT_EQ(*f.tree.props_as<windows::CoverNodeProps>(*cover), (windows::CoverNodeProps{false}));
        EXPECT_EQ(f.cover_updates(*cover),
                  (std::vector<CoverViewProps>{CoverViewProps{CoverAction::Show, CoverPresentation::Full}}));
        EXPECT_EQ(f.built_under, std::vector<NodeId>{*cover});
        EXPECT_EQ(f.window_root_seen, *cover);
        // Automation addresses the window that shows the cover.
        EXPECT_EQ(windows::find_window("qel.preferences"), f.main);

        // A closing cover is shown again, not opened anew.
        windows::request_close(*cover);
        EXPECT_EQ(f.cover_updates(*cover).back(), (CoverViewProps{CoverAction::Hide, CoverPresentation::Full}));
        EXPECT_EQ(windows::frontmost_root(), std::nullopt);
        EXPECT_TRUE(windows::open_preferences());
        EXPECT_EQ(f.cover_updates(*cover).back(), (CoverViewProps{CoverAction::Show, CoverPresentation::Full}));
        EXPECT_EQ(f.tree.opened_specs.size(), 1u);
        EXPECT_EQ(windows::window_roots().size(), 2u);
        EXPECT_EQ(windows::frontmost_root(), *cover);
    });
}

TEST(Windows, AuxiliaryCoversOverAWideMainWindowAreCentredPanels) {
    on_fresh_thread([] {
        Fixture f;
        f.tree.support_table[windows::kCoverFeature] = qel_core::tree::Support::NotOffered;
        // Until the main window reported a size, covers are never wide.
        NodeId early = windows::open_window("early", true, qel_reactive::root_owner(), [](NodeId) {});
        EXPECT_EQ(f.tree.props_as<windows::CoverNodeProps>(early)->wide, false);
        qel_core::ambient::set_size_classes(
            f.main, {qel_core::ambient::HeightClass::Medium, qel_core::ambient::WidthClass::Medium});
        std::vector<NodeId> built_under;
        NodeId panel = windows::open_window("aux", true, qel_reactive::root_owner(),
                                            [&](NodeId parent) { built_under.push_back(parent); });
        EXPECT_EQ(f.tree.props_as<windows::CoverNodeProps>(panel)->wide, true);
        EXPECT_EQ(f.cover_updates(panel),
                  (std::vector<CoverViewProps>{CoverViewProps{CoverAction::Show, CoverPresentation::Panel}}));
        // The content sits in the centred panel (outer node, then its second child), never wide.
        std::vector<NodeId> in_cover = f.tree.children_of(panel);
        ASSERT_EQ(in_cover.size(), 1u);
        auto* centred = dynamic_cast<qel_core::panel::CenteredPanelLayout*>(f.tree.at(in_cover[0]).layout.get());
        ASSERT_NE(centred, nullptr);
        EXPECT_FALSE(centred->wide);
        std::vector<NodeId> layers = f.tree.children_of(in_cover[0]);
        ASSERT_EQ(layers.size(), 2u);
        EXPECT_EQ(built_under, std::vector<NodeId>{layers[1]});

        // A primary cover ignores the size classes.
        built_under.clear();
        NodeId full = windows::open_window("primary", false, qel_reactive::root_owner(),
                                           [&](NodeId parent) { built_under.push_back(parent); });
        EXPECT_EQ(f.tree.props_as<windows::CoverNodeProps>(full)->wide, false);
        EXPECT_EQ(f.cover_updates(full),
                  (std::vector<CoverViewProps>{CoverViewProps{CoverAction::Show, CoverPresentation::Full}}));
        EXPECT_EQ(built_under, std::vector<NodeId>{full});
    });
}

TEST(Windows, TheStateSignalReachesTheTreeUnlessTheBackendReportedIt) {
    on_fresh_thread([] {
        Fixture f;
        qel_reactive::flush();
        EXPECT_TRUE(f.tree.states.empty());

        windows::set_state(f.main, WindowState::Maximized);
        qel_reactive::flush();
        EXPECT_EQ(f.tree.states, (std::vector<std::pair<NodeId, WindowState>>{{f.main, WindowState::Maximized}}));

        // The backend reports full screen: the signal follows and nothing is sent back.
        f.tree.dispatch(f.main, qel_core::NativeEvent{qel_core::EventKind::WindowState, std::uint8_t{3}});
        qel_reactive::flush();
        EXPECT_EQ(windows::window_record(f.main)->state.get_untracked(), WindowState::FullScreen);
        EXPECT_EQ(f.tree.states.size(), 1u);

        windows::set_state(f.main, WindowState::Normal);
        qel_reactive::flush();
        EXPECT_EQ(f.tree.states.back(), (std::pair<NodeId, WindowState>{f.main, WindowState::Normal}));
    });
}

TEST(Windows, ActivationSkipsClosingWindowsAndKeepsOneActive) {
    on_fresh_thread([] {
        Fixture f;
        f.register_preferences();
        windows::open_preferences();
        NodeId prefs = *windows::window_by_id("qel.preferences");

        f.tree.dispatch(prefs, qel_core::NativeEvent{qel_core::EventKind::WindowActive, false});
        f.tree.dispatch(f.main, qel_core::NativeEvent{qel_core::EventKind::WindowActive, true});
        EXPECT_TRUE(windows::window_record(f.main)->active);
        EXPECT_FALSE(windows::window_record(prefs)->active);

        windows::request_close(prefs);
        EXPECT_EQ(f.tree.closed, std::vector<NodeId>{prefs});
        windows::activate_window(prefs);
        EXPECT_TRUE(windows::window_record(f.main)->active);
        EXPECT_FALSE(windows::window_record(prefs)->active);
        // A window asked to close is skipped by the lookups until it is gone.
        EXPECT_EQ(windows::window_by_id("qel.preferences"), std::nullopt);
        EXPECT_EQ(windows::find_window("qel.preferences"), std::nullopt);
        // A second request sends nothing more.
        windows::request_close(prefs);
        EXPECT_EQ(f.tree.closed.size(), 1u);
        run_posted();
    });
}

}  // namespace
