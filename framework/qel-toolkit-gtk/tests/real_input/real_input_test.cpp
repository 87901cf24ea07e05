// Input as a person gives it: clicks, drags and key presses sent through the X server (XTest, by
// xdotool) reach a view's recognisers and key filter the way a mouse and keyboard do, not as signals
// emitted past them. A click is a tap, a press that moves is a drag and no tap, and the keys a game
// uses (letters, Backspace, Delete) reach a handler node while Tab stays with the focus chain. A
// drop-down whose options every choice renames takes each keyboard pick on the row the keys moved to.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qel_pieces/picker.hpp"
#include "qel_spec/hooks.hpp"
#include "qel_toolkit_gtk/a11y.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/input.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/picker.hpp"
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

// The options of a drop-down as a language renames them: each option's name followed by the language
// it is now shown in, which the pick before chose.
std::vector<std::string> options_in(std::size_t language) {
    static const std::vector<std::string> kNames = {"System", "Arabic", "German", "English", "Spanish", "French"};
    std::vector<std::string> labels;
    for (const std::string& name : kNames) labels.push_back(name + " (" + kNames[language] + ")");
    return labels;
}

GtkWidget* first_descendant(GtkWidget* widget, GType type) {
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        if (G_TYPE_CHECK_INSTANCE_TYPE(child, type)) return child;
        if (GtkWidget* found = first_descendant(child, type)) return found;
    }
    return nullptr;
}

// The labels of the open list's rows that show the check mark.
std::vector<std::string> marked_rows(GtkWidget* popover) {
    std::vector<std::string> marked;
    GtkWidget* list = first_descendant(popover, GTK_TYPE_LIST_VIEW);
    if (list == nullptr) return marked;
    for (GtkWidget* row = gtk_widget_get_first_child(list); row != nullptr; row = gtk_widget_get_next_sibling(row)) {
        GtkWidget* label = first_descendant(row, GTK_TYPE_LABEL);
        GtkWidget* mark = first_descendant(row, GTK_TYPE_IMAGE);
        if (label != nullptr && mark != nullptr && gtk_widget_get_child_visible(row) &&
            gtk_widget_get_opacity(mark) > 0.5) {
            marked.emplace_back(gtk_label_get_text(GTK_LABEL(label)));
        }
    }
    return marked;
}

// A language choice renames every option, from inside the choice itself. The drop-down is opened by
// a click and the option taken with Home, Down and Enter, pick after pick in the same drop-down, and
// each lands on the row the keys moved to; the open list marks the option chosen before.
TEST_F(RealInput, ADropDownRenamedByEachChoiceTakesEveryKeyboardPickOnItsRow) {
    constexpr std::uint64_t kPickerNode = 4105;
    qel_pieces::inputs::PickerProps props;
    props.labels = options_in(0);
    ObjectRef picker = ObjectRef::retain(build_picker(qel_core::AnyValue(std::move(props)), kPickerNode));
    GtkWidget* drop_down = picker.as<GtkWidget>();
    GtkWidget* button = first_descendant(drop_down, GTK_TYPE_TOGGLE_BUTTON);
    GtkWidget* popover = first_descendant(drop_down, GTK_TYPE_POPOVER);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(popover, nullptr);
    gtk_fixed_put(GTK_FIXED(view_), drop_down, 20, 20);
    // The sink outlives the test's body until the fixture replaces it: it holds what it uses.
    auto reported = std::make_shared<std::vector<std::uint64_t>>();
    set_event_sink([reported, picker](std::uint64_t target, NativeEvent e) {
        const auto* index = e.as<std::uint64_t>();
        if (target != kPickerNode || e.kind != EventKind::SelectionChanged || index == nullptr) return;
        reported->push_back(*index);
        apply_picker_update(picker.as<GtkWidget>(), qel_core::AnyValue(qel_pieces::inputs::PickerUpdate{
                                                        qel_pieces::inputs::PickerUpdate::Labels{options_in(*index)}}));
    });
    const std::vector<std::uint64_t>& chosen = *reported;
    ASSERT_TRUE(wait_until("the drop-down mapped at its width",
                           [&] { return gtk_widget_get_mapped(drop_down) && gtk_widget_get_width(drop_down) > 0; }));

    const std::vector<std::size_t> picks = {2, 3, 1, 4, 2, 5, 3, 1};
    std::size_t language = 0;
    for (std::size_t pick : picks) {
        SCOPED_TRACE("picking row " + std::to_string(pick));
        const std::size_t before = chosen.size();
        // The pointer leaves and comes back to the drop-down, as a hand does, and clicks once GTK has
        // seen it come: a click from a pointer that has not moved since the list closed over it does
        // not reach the drop-down under Xvfb.
        auto hovered = [&] { return (gtk_widget_get_state_flags(button) & GTK_STATE_FLAG_PRELIGHT) != 0; };
        xdotool({"mousemove", "--window", xid_, "280", "280"});
        ASSERT_TRUE(wait_until("the pointer off the drop-down", [&] { return !hovered(); }));
        const int x = 20 + gtk_widget_get_width(drop_down) / 2;
        const int y = 20 + gtk_widget_get_height(drop_down) / 2;
        xdotool({"mousemove", "--window", xid_, std::to_string(x), std::to_string(y)});
        ASSERT_TRUE(wait_until("the pointer over the drop-down", hovered));
        xdotool({"click", "1"});
        ASSERT_TRUE(wait_until("the list open with its chosen row marked",
                               [&] { return gtk_widget_get_mapped(popover) && !marked_rows(popover).empty(); }));
        EXPECT_EQ(marked_rows(popover), std::vector<std::string>{options_in(language)[language]});

        std::vector<std::string> keys = {"key", "--delay", "40", "Home"};
        keys.insert(keys.end(), pick, "Down");
        keys.emplace_back("Return");
        xdotool(keys);
        ASSERT_TRUE(wait_until("the pick reported and the list closed",
                               [&] { return chosen.size() > before && !gtk_widget_get_mapped(popover); }));
        ASSERT_EQ(chosen.size(), before + 1);
        EXPECT_EQ(chosen.back(), pick);
        language = chosen.back();
        EXPECT_EQ(picker_selection_text(drop_down),
                  std::optional<std::optional<std::string>>(options_in(language)[language]));
    }
}

}  // namespace
}  // namespace qel_toolkit_gtk
