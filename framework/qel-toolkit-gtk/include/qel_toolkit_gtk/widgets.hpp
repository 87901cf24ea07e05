#pragma once
// The backend's own widget classes: `QelFixed` (every container and window root), `QelCanvas`
// (every canvas) and `QelCell` (rows, panes, dialog bodies, window roots' wrappers).
//
// They exist for what stock widgets do not do: hit testing that lets pointer input fall through
// empty containers (and reach a little past a view's edges), a conic-gradient background under a
// container's children and a border over them, height-for-width rows laid out by the framework, and
// fill wrappers that report every allocation. The types only hold state and run the GTK virtual
// methods; everything they hold is written through the operations below.

#include "qel_pieces/draw.hpp"

#include <gtk/gtk.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

struct QelFixed {
    GtkFixed parent_instance;
};
struct QelFixedClass {
    GtkFixedClass parent_class;
};
struct QelCanvas {
    GtkDrawingArea parent_instance;
};
struct QelCanvasClass {
    GtkDrawingAreaClass parent_class;
};
struct QelCell {
    GtkWidget parent_instance;
};
struct QelCellClass {
    GtkWidgetClass parent_class;
};

namespace qel_toolkit_gtk {

// Registration: each registers its type ("QelCell", "QelFixed", "QelCanvas") on its first call and
// stops the program when another type already took the name. UI thread, after GTK is initialised.
GType register_qel_cell();
GType register_qel_fixed();
GType register_qel_canvas();
// The registered types, registering once per process.
GType qel_cell_get_type();
GType qel_fixed_get_type();
GType qel_canvas_get_type();

bool is_qel_cell(const void* widget);
bool is_qel_fixed(const void* widget);
bool is_qel_canvas(const void* widget);

// Whether a QelFixed or QelCanvas offers assistive technology the action "click" (AT-SPI's Action
// interface, as GTK's buttons do), which presses it as a tap in its middle does. Off until a view
// takes the button role; other widgets are left alone.
void set_click_action(GtkWidget* view, bool offered);

// Where a view takes pointer input beyond its bounds, in logical pixels; leading and trailing
// follow the text direction.
struct HitInsets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;
    friend bool operator==(const HitInsets&, const HitInsets&) = default;
};

struct HitRecord {
    HitInsets insets;
    // The element a canvas renders (set at creation); a container has none.
    std::optional<std::uint64_t> node;
    // Takes pointer input whether or not its element has handlers.
    bool targetable = false;
};

// The hit test of QelFixed and QelCanvas at (x, y) of a `width` by `height` widget.
bool hit_test(const HitRecord& record, double width, double height, bool right_to_left, double x, double y);

struct Frame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const Frame&, const Frame&) = default;
};

// Corner radii in the order top-left, top-right, bottom-right, bottom-left.
using CornerRadii = std::array<double, 4>;

struct FixedBorder {
    qel_pieces::canvas::Color color;
    double width = 0;
    CornerRadii radii{};
    friend bool operator==(const FixedBorder&, const FixedBorder&) = default;
};

struct FixedBackground {
    qel_pieces::canvas::ConicGradient gradient;
    CornerRadii radii{};
    friend bool operator==(const FixedBackground&, const FixedBackground&) = default;
};

using CellWidthCallback = std::shared_ptr<const std::function<void(GtkWidget* cell, double width)>>;
using CellMeasureCallback = std::shared_ptr<const std::function<double(GtkWidget* cell)>>;
using CellAllocationCallback = std::shared_ptr<const std::function<void(int width, int height)>>;

// Construction -----------------------------------------------------------------------------------

// New widgets with one floating reference each.
GtkWidget* new_qel_fixed();
// A canvas whose draw function replays the draw list stored for it; `node` is the element it draws.
GtkWidget* new_qel_canvas(std::optional<std::uint64_t> node);
// A cell in frame mode.
GtkWidget* new_qel_cell();
// A cell in fill mode with overflow hidden; the caller installs its allocation callback.
GtkWidget* new_fill_cell();

// Hit records ------------------------------------------------------------------------------------

// Writes the insets of a QelFixed or QelCanvas; other widgets are left alone.
void set_hit_slop(GtkWidget* view, HitInsets insets);
// A copy of the hit record of a QelFixed or QelCanvas.
std::optional<HitRecord> hit_record_of(GtkWidget* view);

namespace input {
// A QelFixed or QelCanvas takes pointer input from now on; any other widget is made targetable.
void mark_targetable(GtkWidget* view);
}  // namespace input

// Cells ------------------------------------------------------------------------------------------

// Replaces the width and measure callbacks of a frame-mode cell. A cell already at least 1 pixel
// wide records that width and calls the width callback with it once; otherwise its last width is 0.
void set_cell_callbacks(GtkWidget* cell, CellWidthCallback width, CellMeasureCallback measure);
// The fill-mode cell's allocation callback (replaced by the last installer).
void set_cell_allocation_callback(GtkWidget* cell, CellAllocationCallback callback);
// Drops the child's frame and unparents the child when this cell is still its parent.
void remove_cell_child(GtkWidget* cell, GtkWidget* child);
std::optional<Frame> cell_child_frame(GtkWidget* cell, GtkWidget* child);

// Size of a frame-mode cell: the measure callback's answer when above 0, else the lowest frame
// bottom; each rounded up and clamped to the i32 range (NaN 0), never below 0.
int cell_frame_height(std::optional<double> measured, std::span<const Frame> frames);
// A frame length in whole pixels: halves away from zero, clamped to the i32 range, NaN 0.
int round_length(double length);

// Frames -----------------------------------------------------------------------------------------

// Places a view at `frame` in its parent: inside a QelCell the frame is stored and the cell
// re-measured (not while the cell runs its width callback); inside a GtkFixed it is moved and
// sized at once. With any other parent, or none, only its size request changes.
void set_view_frame(GtkWidget* view, Frame frame);
// Moves `view` to the frame's origin in `parent` and requests the frame's size.
void apply_fixed_frame(GtkFixed* parent, GtkWidget* view, Frame frame);

// Container decoration ---------------------------------------------------------------------------

// On a QelFixed: replaces the conic background (redrawing unless both old and new are absent) and
// answers true; on any other widget: false.
bool set_fixed_background(GtkWidget* view, std::optional<FixedBackground> background);
// The border part of a container's decoration, with the same rules.
bool set_fixed_border(GtkWidget* view, std::optional<FixedBorder> border);
// On a QelFixed: makes the container clip its children to the rounded shape of these radii (none:
// stop) and answers true; on any other widget: false. The container keeps a visible overflow and
// clips in its own snapshot only the children whose drawing reaches outside the shape, since GTK
// renders a rounded clip held inside another one through an off-screen pass; its own widgets take
// no input outside the shape. A widget of another kind that reaches outside it puts the container
// back to a hidden overflow.
bool set_fixed_rounded_clip(GtkWidget* view, std::optional<CornerRadii> radii);
// Whether the view clips what it holds: a hidden overflow or a QelFixed's own rounded clip.
bool clips_children(GtkWidget* view);
// The width a border is drawn with on a `width` by `height` container: no more than half the
// smaller side.
double border_draw_width(double border_width, double width, double height);

}  // namespace qel_toolkit_gtk
