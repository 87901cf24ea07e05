// Programmatic scrolling on a real display: reveals move the least, a newer request takes the
// window over, content still growing is waited for, animated reveals ease to their target, lists
// scroll to rows they have not bound yet and to their end, and only a pull at the top asks for a
// refresh.

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/list_view.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/scroll_input.hpp"
#include "qel_toolkit_gtk/scroll_views.hpp"
#include "qel_toolkit_gtk/structure.hpp"
#include "qel_test/main_loop.hpp"

namespace qel_toolkit_gtk {
namespace {

using qel_test::wait_for_idle;
using qel_test::wait_until;

// Requests run on the frame clock, and the window is the request's until it arrives.
::testing::AssertionResult wait_for_arrival(GtkWidget* scrolled) {
    return wait_until("the scroll request to arrive", [&] { return !scroll::scroll_request_of(scrolled).has_value(); });
}

class ScrollRequestsOnDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check()); }
    void SetUp() override {
        set_event_sink([this](std::uint64_t target, qel_core::NativeEvent event) {
            if (const auto* named = event.as<qel_core::event::TextInput>()) names_.push_back({target, named->origin});
        });
    }
    void TearDown() override {
        if (window_ != nullptr) gtk_window_destroy(GTK_WINDOW(window_));
        held_ = ObjectRef();
        EXPECT_TRUE(wait_for_idle());
        set_event_sink(nullptr);
    }
    GtkWidget* show(GtkWidget* view) {
        held_ = ObjectRef::retain(view);
        window_ = gtk_window_new();
        gtk_window_set_default_size(GTK_WINDOW(window_), 300, 200);
        gtk_window_set_child(GTK_WINDOW(window_), view);
        gtk_window_present(GTK_WINDOW(window_));
        EXPECT_TRUE(wait_until("the view given a height", [&] { return gtk_widget_get_height(view) > 0; }));
        return view;
    }
    // A scroll view over a fixed content of `height` pixels.
    GtkWidget* scroll_view(int height) {
        GtkWidget* scrolled = gtk_scrolled_window_new();
        content_ = gtk_fixed_new();
        gtk_widget_set_size_request(content_, 300, height);
        gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), content_);
        show(scrolled);
        EXPECT_TRUE(wait_until("the adjustment to span the content", [&] { return upper(scrolled) >= height; }));
        return scrolled;
    }
    static GtkAdjustment* vertical(GtkWidget* scrolled) {
        return gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled));
    }
    static double value(GtkWidget* scrolled) { return gtk_adjustment_get_value(vertical(scrolled)); }
    static double upper(GtkWidget* scrolled) { return gtk_adjustment_get_upper(vertical(scrolled)); }
    static double page(GtkWidget* scrolled) { return gtk_adjustment_get_page_size(vertical(scrolled)); }

    std::vector<std::pair<std::uint64_t, std::string>> names_;
    ObjectRef held_;
    GtkWidget* content_ = nullptr;
    GtkWidget* window_ = nullptr;
};

TEST_F(ScrollRequestsOnDisplay, RevealsMoveTheLeastAndTheTopWins) {
    GtkWidget* scrolled = scroll_view(1000);
    const double viewport = page(scrolled);
    scroll_adjustment_to(scrolled, 0, 500, 10, 50, false);
    EXPECT_DOUBLE_EQ(value(scrolled), 550 - viewport) << "the bottom edge comes into view";
    scroll_adjustment_to(scrolled, 0, 520, 10, 10, false);
    EXPECT_DOUBLE_EQ(value(scrolled), 550 - viewport) << "already visible: no movement";
    scroll_adjustment_to(scrolled, 0, 100, 10, viewport + 300, false);
    EXPECT_DOUBLE_EQ(value(scrolled), 100) << "taller than the view: its top";
    EXPECT_TRUE(wait_for_arrival(scrolled));
    scroll_adjustment_to(gtk_label_new("not scrollable"), 0, 100, 10, 10, false);
}

TEST_F(ScrollRequestsOnDisplay, ANewerRevealTakesTheWindowOverAndAnimatedOnesEaseIn) {
    GtkWidget* scrolled = scroll_view(2000);
    scroll_adjustment_to(scrolled, 0, 1500, 10, 10, true);
    scroll_adjustment_to(scrolled, 0, 300, 10, 10, true);
    std::vector<double> seen;
    EXPECT_TRUE(wait_until("the newer reveal to arrive", [&] {
        seen.push_back(value(scrolled));
        return !scroll::scroll_request_of(scrolled).has_value();
    }));
    const double target = 310 - page(scrolled);
    EXPECT_NEAR(value(scrolled), target, 0.5);
    EXPECT_LE(*std::max_element(seen.begin(), seen.end()), target + 0.5) << "the first request never moved it";
}

TEST_F(ScrollRequestsOnDisplay, ARevealWaitsForContentStillBeingLaidOut) {
    GtkWidget* scrolled = scroll_view(400);
    // The content is asked to grow; the adjustments follow only after the next layout.
    gtk_widget_set_size_request(content_, 300, 3000);
    scroll_adjustment_to(scrolled, 0, 2500, 10, 50, false);
    EXPECT_TRUE(wait_for_arrival(scrolled));
    EXPECT_NEAR(value(scrolled), 2550 - page(scrolled), 0.5);
}

TEST_F(ScrollRequestsOnDisplay, OnlyAPullAtTheTopAsksForARefresh) {
    GtkWidget* scrolled = scroll_view(1000);
    watch_edge_overshot(scrolled, 12);
    g_signal_emit_by_name(scrolled, "edge-overshot", GTK_POS_BOTTOM);
    g_signal_emit_by_name(scrolled, "edge-overshot", GTK_POS_TOP);
    EXPECT_TRUE(wait_until("the pull at the top reported", [&] { return !names_.empty(); }));
    // The pull at the bottom would have been reported by an idle posted before the top's.
    EXPECT_TRUE(wait_for_idle());
    EXPECT_EQ(names_, (std::vector<std::pair<std::uint64_t, std::string>>{{12, "pullrefresh:begin"}}));
}

class ListScrollOnDisplay : public ScrollRequestsOnDisplay {
protected:
    std::vector<std::uint64_t> rows_ = std::vector<std::uint64_t>(10000);
    SharedListSource source() {
        auto result = std::make_shared<ListSource>();
        result->row_count = [this] { return rows_.size(); };
        result->bind_row = [](std::uint32_t, GtkWidget*) {};
        result->cell_measure =
            std::make_shared<const std::function<double(GtkWidget*)>>([](GtkWidget*) { return 30.0; });
        return result;
    }
    bool row_visible(GtkWidget* list, std::uint32_t row) {
        GtkWidget* scrolled = list_scrolled_window(list);
        for (const BoundRow& bound : list_bound_rows(list)) {
            if (bound.row != row) continue;
            graphene_rect_t bounds;
            if (!gtk_widget_compute_bounds(bound.cell, scrolled, &bounds)) return false;
            return bounds.origin.y >= -0.5 && bounds.origin.y + bounds.size.height <= page(scrolled) + 0.5;
        }
        return false;
    }
};

TEST_F(ListScrollOnDisplay, ScrollsToARowNotYetBoundAndToTheEnd) {
    GtkWidget* list = show(build_list(ListProps{}, 3));
    ASSERT_TRUE(set_list_model(list, source()));
    ASSERT_TRUE(wait_until("the list to bind its first rows",
                           [&] { return !list_refresh_pending(list) && !list_bound_rows(list).empty(); }));
    GtkWidget* scrolled = list_scrolled_window(list);
    GtkToolkit toolkit;

    ListUpdate to_row;
    to_row.variant = ListUpdate::Variant::ScrollToRow;
    to_row.row = 5000;
    update_arranged_view(toolkit, list, "qel.list", qel_core::AnyValue(to_row));
    EXPECT_TRUE(wait_for_arrival(scrolled));
    EXPECT_TRUE(row_visible(list, 5000));

    ListUpdate to_end;
    to_end.variant = ListUpdate::Variant::ScrollToEnd;
    update_arranged_view(toolkit, list, "qel.list", qel_core::AnyValue(to_end));
    EXPECT_TRUE(wait_for_arrival(scrolled));
    EXPECT_TRUE(wait_until("the last row in view", [&] { return row_visible(list, 9999); }));
    EXPECT_FALSE(scroll_view_to(gtk_label_new("no list"), ListScrollTarget{}));
}

TEST_F(ListScrollOnDisplay, ARowScrolledToTheTopStopsBelowThePinnedSectionHeader) {
    ListProps props;
    props.pinned_headers = true;
    GtkWidget* list = show(build_list(props, 3));
    rows_.resize(200);
    auto sections = std::make_shared<ListSource>(*source());
    sections->section_start = [](std::uint64_t row) { return row % 10 == 0; };
    ASSERT_TRUE(set_list_model(list, sections));
    ASSERT_TRUE(wait_until("the list to bind its first rows",
                           [&] { return !list_refresh_pending(list) && !list_bound_rows(list).empty(); }));
    GtkWidget* scrolled = list_scrolled_window(list);
    auto row_top = [&](std::uint32_t row) -> std::optional<double> {
        for (const BoundRow& bound : list_bound_rows(list)) {
            graphene_rect_t bounds;
            if (bound.row == row && gtk_widget_compute_bounds(bound.cell, scrolled, &bounds)) return bounds.origin.y;
        }
        return std::nullopt;
    };
    // To the top of the view: a row inside a section keeps the header's 30 pixels above it, a
    // section's first row is the header itself and goes to the very top.
    struct Case {
        std::uint64_t row;
        double top;
    };
    for (Case c : {Case{45, 30}, Case{60, 0}}) {
        SCOPED_TRACE(c.row);
        ASSERT_TRUE(scroll_view_to(
            list, ListScrollTarget{ListScrollTarget::Mode::Row, c.row, scroll::RevealAlignment::Start, false}));
        EXPECT_TRUE(wait_for_arrival(scrolled));
        EXPECT_TRUE(wait_until("the row to settle below the header", [&] {
            std::optional<double> top = row_top(static_cast<std::uint32_t>(c.row));
            return top && std::fabs(*top - c.top) <= 1;
        })) << row_top(static_cast<std::uint32_t>(c.row)).value_or(-1);
    }
}

}  // namespace
}  // namespace qel_toolkit_gtk
