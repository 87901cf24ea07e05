// Input as a person gives it: clicks, drags and key presses sent through the X server (XTest, by
// xdotool) reach a view's recognisers and key filter the way a mouse and keyboard do, not as signals
// emitted past them. A click is a tap, a press that moves is a drag and no tap, and the keys a game
// uses (letters, Backspace, Delete) reach a handler node while Tab stays with the focus chain.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "qel_spec/hooks.hpp"
#include "qel_toolkit_gtk/a11y.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/input.hpp"
#include "qel_toolkit_gtk/widgets.hpp"
#include "qel_test/main_loop.hpp"

// From GDK's X11 backend; its header brings Xlib's macros (None, Bool), which clash with gtest's names.
extern "C" unsigned long gdk_x11_surface_get_xid(GdkSurface* surface);

namespace qel_toolkit_gtk {
namespace {

using qel_core::EventKind;
using qel_core::NativeEvent;
namespace event = qel_core::event;
using qel_test::wait_until;

constexpr std::uint64_t kBoardNode = 4101;

class RealInput : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gtk_init_check());
        adw_init();
    }

    void SetUp() override {
        if (std::string(G_OBJECT_TYPE_NAME(gdk_display_get_default())) != "GdkX11Display") {
            GTEST_SKIP() << "not an X display";
        }
        gchar* found = g_find_program_in_path("xdotool");
        const bool have_xdotool = found != nullptr;
        g_free(found);
        if (!have_xdotool) GTEST_SKIP() << "xdotool is not installed";
        set_event_sink([this](std::uint64_t target, NativeEvent e) { events_.emplace_back(target, std::move(e)); });
        window_ = GTK_WINDOW(gtk_window_new());
        // No title bar: the view starts at the surface's corner, where the pointer is placed.
        gtk_window_set_decorated(window_, FALSE);
        gtk_window_set_default_size(window_, 300, 300);
        view_ = new_qel_fixed();
        gtk_widget_set_focusable(view_, TRUE);
        gtk_window_set_child(window_, view_);
        qel_spec::mark_handler_node(kBoardNode);
        input::attach_gestures(view_, kBoardNode, input::GestureKind::Tap);
        input::attach_gestures(view_, kBoardNode, input::GestureKind::Pan);
        input::attach_im_context(view_, kBoardNode);
        gtk_window_present(window_);
        ASSERT_TRUE(wait_until("the board mapped at its width",
                               [&] { return gtk_widget_get_mapped(view_) && gtk_widget_get_width(view_) >= 300; }));
        gtk_widget_grab_focus(view_);
        xid_ = std::to_string(gdk_x11_surface_get_xid(gtk_native_get_surface(GTK_NATIVE(window_))));
        // Without a window manager the keyboard goes to the window under the pointer.
        xdotool({"mousemove", "--window", xid_, "150", "150"});
        settle();
        events_.clear();
    }

    void TearDown() override {
        if (window_ != nullptr) gtk_window_destroy(window_);
        replace_event_sink(nullptr);
    }

    static void xdotool(std::vector<std::string> args) {
        std::vector<char*> argv;
        std::string program = "xdotool";
        argv.push_back(program.data());
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        gint status = 0;
        ASSERT_TRUE(g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr,
                                 &status, nullptr));
        ASSERT_TRUE(g_spawn_check_wait_status(status, nullptr));
    }

    // Waits until every event the X server made of xdotool's input has been handled. xdotool waits
    // for the server as it closes its display, so the server has made the events by the time it
    // exits; a round trip on this program's connection brings each of them into GDK's queue, and the
    // idle after them runs once GDK has dispatched them all.
    static void settle() {
        gdk_display_sync(gdk_display_get_default());
        EXPECT_TRUE(qel_test::wait_for_idle());
    }

    std::vector<NativeEvent> of_kind(EventKind kind) const {
        std::vector<NativeEvent> out;
        for (const auto& [target, e] : events_) {
            if (target == kBoardNode && e.kind == kind) out.push_back(e);
        }
        return out;
    }

    std::vector<std::string> key_names() const {
        std::vector<std::string> names;
        for (const NativeEvent& e : of_kind(EventKind::Key)) {
            const auto* key = e.as<event::Key>();
            if (key != nullptr && key->phase == event::KeyPhase::Pressed) names.push_back(key->name);
        }
        return names;
    }

    GtkWindow* window_ = nullptr;
    GtkWidget* view_ = nullptr;
    std::string xid_;
    std::vector<std::pair<std::uint64_t, NativeEvent>> events_;
};

TEST_F(RealInput, AClickIsATapAtItsPoint) {
    xdotool({"mousemove", "--window", xid_, "100", "120", "click", "1"});
    ASSERT_TRUE(wait_until("the click's tap", [&] { return !of_kind(EventKind::Tap).empty(); }));
    settle();
    std::vector<NativeEvent> taps = of_kind(EventKind::Tap);
    ASSERT_EQ(taps.size(), 1u);
    const auto* point = taps.front().as<event::Point>();
    ASSERT_NE(point, nullptr);
    EXPECT_NEAR(point->x, 100, 2);
    EXPECT_NEAR(point->y, 120, 2);
}

TEST_F(RealInput, APressThatMovesIsADragAndNoTap) {
    xdotool({"mousemove", "--window", xid_, "50", "50", "mousedown", "1"});
    for (int step = 1; step <= 10; ++step) {
        xdotool({"mousemove", "--window", xid_, std::to_string(50 + step * 10), std::to_string(50 + step * 7)});
    }
    xdotool({"mouseup", "1"});
    ASSERT_TRUE(wait_until("the drag's end", [&] {
        std::vector<NativeEvent> drags = of_kind(EventKind::Drag);
        if (drags.empty()) return false;
        const auto* last = drags.back().as<event::Drag>();
        return last != nullptr && last->phase == event::GesturePhase::Ended;
    }));
    settle();
    std::vector<NativeEvent> drags = of_kind(EventKind::Drag);
    const auto* first = drags.front().as<event::Drag>();
    const auto* last = drags.back().as<event::Drag>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->phase, event::GesturePhase::Began);
    EXPECT_NEAR(last->dx, 100, 3);
    EXPECT_NEAR(last->dy, 70, 3);
    EXPECT_TRUE(of_kind(EventKind::Tap).empty());
}

TEST_F(RealInput, TheKeysAGameUsesReachTheFocusedBoardAndTabDoesNot) {
    ASSERT_TRUE(gtk_widget_has_focus(view_));
    xdotool({"key", "--clearmodifiers", "f", "shift+l", "h", "BackSpace", "Delete", "Left", "Return", "Escape", "space",
             "Tab"});
    ASSERT_TRUE(wait_until("the nine keys a game uses", [&] { return key_names().size() >= 9; }));
    settle();
    EXPECT_EQ(key_names(),
              (std::vector<std::string>{"f", "L", "h", "Backspace", "Delete", "ArrowLeft", "Enter", "Escape", " "}));
}

// A card over the board, as the game kit shows one: the focus goes to its first control, typed Tabs
// go round its controls and never back to the board, Enter presses the focused button, and an
// Escape none of them takes reaches the card's element.
TEST_F(RealInput, ACardKeepsTheTypedKeysAmongItsControls) {
    constexpr std::uint64_t kCardNode = 4102;
    GtkWidget* card = new_qel_fixed();
    GtkWidget* first = gtk_button_new_with_label("first");
    GtkWidget* second = gtk_button_new_with_label("second");
    gtk_fixed_put(GTK_FIXED(card), first, 20, 20);
    gtk_fixed_put(GTK_FIXED(card), second, 20, 80);
    gtk_fixed_put(GTK_FIXED(view_), card, 0, 0);
    int pressed = 0;
    g_signal_connect(second, "clicked", G_CALLBACK(+[](GtkButton*, gpointer count) { ++*static_cast<int*>(count); }),
                     &pressed);
    ASSERT_TRUE(wait_until("the card's buttons mapped", [&] { return gtk_widget_get_mapped(second); }));
    focus_view(card, true);
    set_modal_focus(card, kCardNode, true);
    ASSERT_TRUE(gtk_widget_has_focus(first));

    xdotool({"key", "--clearmodifiers", "Tab", "Tab", "Tab"});
    ASSERT_TRUE(wait_until("the focus on the second button", [&] { return gtk_widget_has_focus(second); }));
    settle();
    EXPECT_TRUE(gtk_widget_has_focus(second)) << "three Tabs over two controls end on the second";
    xdotool({"key", "--clearmodifiers", "Return"});
    ASSERT_TRUE(wait_until("the focused button pressed", [&] { return pressed == 1; }));

    events_.clear();
    xdotool({"key", "--clearmodifiers", "Escape"});
    ASSERT_TRUE(wait_until("the Escape reported", [&] { return !events_.empty(); }));
    settle();
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_.front().first, kCardNode);
    const auto* key = events_.front().second.as<event::Key>();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->name, "Escape");
    EXPECT_FALSE(gtk_widget_has_focus(view_)) << "the board behind the card never took the focus";
}

// A drawn button on a card (a focusable view whose node only activates): Enter and Space reach it,
// while Escape goes on to the card, which closes by it, and a letter reaches neither.
TEST_F(RealInput, AFocusedPlateTakesEnterAndSpaceAndLeavesEscapeToItsCard) {
    constexpr std::uint64_t kCardNode = 4103;
    constexpr std::uint64_t kPlateNode = 4104;
    GtkWidget* card = new_qel_fixed();
    GtkWidget* plate = new_qel_fixed();
    gtk_widget_set_size_request(plate, 120, 40);
    gtk_fixed_put(GTK_FIXED(card), plate, 20, 20);
    gtk_fixed_put(GTK_FIXED(view_), card, 0, 0);
    qel_spec::mark_handler_node(kPlateNode, qel_spec::KeyUse::Activation);
    set_focusable(plate, kPlateNode, true);
    ASSERT_TRUE(wait_until("the plate mapped", [&] { return gtk_widget_get_mapped(plate); }));
    focus_view(card, true);
    set_modal_focus(card, kCardNode, true);
    ASSERT_TRUE(gtk_widget_has_focus(plate));
    events_.clear();

    xdotool({"key", "--clearmodifiers", "Escape", "Return", "space", "h", "Escape"});
    auto pressed_at = [&](std::uint64_t node) {
        std::vector<std::string> names;
        for (const auto& [target, e] : events_) {
            const auto* key = e.kind == EventKind::Key ? e.as<event::Key>() : nullptr;
            if (target == node && key != nullptr && key->phase == event::KeyPhase::Pressed) names.push_back(key->name);
        }
        return names;
    };
    ASSERT_TRUE(wait_until("both Escapes at the card", [&] { return pressed_at(kCardNode).size() >= 2; }));
    settle();
    EXPECT_EQ(pressed_at(kCardNode), (std::vector<std::string>{"Escape", "Escape"}));
    EXPECT_EQ(pressed_at(kPlateNode), (std::vector<std::string>{"Enter", " "}));
    EXPECT_TRUE(gtk_widget_has_focus(plate));
    qel_spec::forget_node(kPlateNode);
}

}  // namespace
}  // namespace qel_toolkit_gtk
