#pragma once
// What the canvas's pixel code keeps on each thread that replays, in one place: the room its
// writers work in, kept allocated from one call (and one frame) to the next so that a frame asks
// the allocator for nothing the frame before it already had; the shapes, coverages and images it
// remembers for the draws that follow; and the flags that say what the replay on this thread is in
// the middle of. Each thread has its own context, so replays on two threads share nothing and
// nothing here is locked.
//
// A file's room holds the buffers whose types are that file's own; a cache that a file keeps whole
// (the rounds met again, say) is a room of its own. Each is declared here, defined (with what each
// of its members serves) in that file, and made at the file's first need of it, so that a thread
// that never takes a writer's way never makes its room.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "qel_raster/replay.hpp"

namespace qel_raster::detail {

class GivenColour;

// The work the list being replayed on this thread has asked of the replay, in units of about a
// device pixel of plain fill each (replay.cpp says what each step is charged and why the bound,
// `list_work_bound`, is what it is).
struct ListWorkMeter {
    // What the list was charged, once it has spent its bound; until then the bound less `room`,
    // so that a step that fits is charged by one subtraction.
    std::uint64_t charged = 0;
    // What the list may still be charged, and what it might be at its start (`list_work_bound` of
    // its target).
    std::uint64_t room = list_work_bound(0, 0);
    std::uint64_t bound = list_work_bound(0, 0);
    // Charged past the bound: from the step that went past it on, the list draws nothing.
    bool spent = false;
    // How many lists are being replayed on this thread, one within another: the meter is the
    // outermost's, and nothing drawn outside a list is charged.
    int lists = 0;
};

struct WorkRoom;       // replay.cpp: the boxes of outlines charged lately
struct FillRoom;       // cairo_safe.cpp: the coverages fills made lately
struct ClipRoom;       // clip_watch.cpp: the last clip read and its answers
struct PointListRoom;  // replay_format.cpp: long point lists read once
struct ClipWorkRoom;   // clip_work.cpp: the edges a clip's cut is counted over
struct TextRoom;       // replay_text.cpp: text layouts, image surfaces, a run's sprites
struct ShapesRoom;     // replay_shapes.cpp: gradients' rasters, glows and faint discs kept
struct SamplingRoom;   // image_sampling.cpp: coverage raster, the open image run, queued lays
struct RoundsRoom;     // replay_rounds.cpp: the outline and round writers' buffers
class KeptRounds;      // replay_rounds.cpp: rounds met again, as runs of coverage
class KeptCoverage;    // replay_rounds.cpp: polygons' coverage met again
class KeptPointLists;  // replay_rounds.cpp: point lists laid again from their coverage
class CellRow;         // replay_rounds.cpp: one row of cairo-like coverage cells

// Lets go of a room; each is defined beside the room's own definition.
struct RoomDeleter {
    void operator()(WorkRoom* room) const;
    void operator()(FillRoom* room) const;
    void operator()(ClipRoom* room) const;
    void operator()(PointListRoom* room) const;
    void operator()(ClipWorkRoom* room) const;
    void operator()(TextRoom* room) const;
    void operator()(ShapesRoom* room) const;
    void operator()(SamplingRoom* room) const;
    void operator()(RoundsRoom* room) const;
    void operator()(KeptRounds* room) const;
    void operator()(KeptCoverage* room) const;
    void operator()(KeptPointLists* room) const;
    void operator()(CellRow* room) const;
};
template <class Room>
using HeldRoom = std::unique_ptr<Room, RoomDeleter>;

struct DrawingContext {
    // replay.cpp
    ListWorkMeter work;
    HeldRoom<WorkRoom> work_room;
    // How many layers deep within a list the replay on this thread is drawing.
    int layer_depth = 0;

    // cairo_safe.cpp
    HeldRoom<FillRoom> fill;
    // How many fills took the coverage the fill before them made (counted for the memories' report).
    std::uint64_t fills_found = 0;
    // The innermost colour given for a shape and not yet set as cairo's source (see GivenColour):
    // the writers take it from here rather than asking cairo for the source.
    GivenColour* given_colour = nullptr;

    // clip_watch.cpp
    HeldRoom<ClipRoom> clip;
    // How many clip watches are open: a clip read is kept only while one is, as only then is every
    // change of it counted.
    int clip_watches = 0;
    // Every change of a context's clip (or a save, restore or group that may change it) counted: a
    // kept clip is the context's clip while this count is the one it was read at.
    std::uint64_t clip_changes = 0;

    // replay_format.cpp
    HeldRoom<PointListRoom> point_lists;

    // clip_work.cpp
    HeldRoom<ClipWorkRoom> clip_work;

    // replay_text.cpp
    HeldRoom<TextRoom> text;
    // How many replays are running on this thread (one within another for a layer's picture), and
    // whether the outermost is a lasting one (a canvas's), whose images are kept after it ends.
    int replays = 0;
    bool lasting_replay = false;
    // The texts the replay running here draws through their glyphs at any turn, sorted, while a
    // RepeatedTurnedTexts lives; null when none does.
    const std::vector<const char*>* repeated_turned_texts = nullptr;

    // replay_shapes.cpp
    HeldRoom<ShapesRoom> shapes;
    // Whether the ellipse fill being drawn is filled again later in the list, on the same box under
    // the same transformation and clip (a ball's body, then its shading): an opaque one then goes
    // through a coverage the later fill takes up (see `fill_through_coverage`), rather than cairo's
    // own fill. Set by the replay for that one record (a FlagScope).
    bool ellipse_filled_again = false;

    // image_sampling.cpp
    HeldRoom<SamplingRoom> sampling;
    // What `plain_pixel_target` last found of a context's group target, the parts of it that
    // change only with `clip_changes` (the target's kind, format, scale and offset), for that
    // context and target at that count; asked again while a clip watch is open.
    struct KeptTarget {
        const void* cr = nullptr;
        const void* surface = nullptr;
        std::uint64_t changes = 0;
        bool held = false, plain = false;
        double scale_x = 1, scale_y = 1, offset_x = 0, offset_y = 0;
    } kept_target;
    // Whether a run's draws at kept placements are laid without going through the context (as
    // they are unless a check turns it off, to compare the two ways), and how many were.
    bool direct_kept_draws = true;
    std::uint64_t direct_kept_laid = 0;
    // How many draws were laid from a kept placement's pixels, by either way.
    std::uint64_t placements_found = 0;
    // How many pixels the queued lays left out, as later draws of their run copy over them.
    std::uint64_t pixels_left_out = 0;

    // replay_rounds.cpp
    HeldRoom<RoundsRoom> rounds;
    HeldRoom<KeptRounds> kept_rounds;
    HeldRoom<KeptCoverage> kept_coverage;
    HeldRoom<KeptPointLists> kept_point_lists;
    HeldRoom<CellRow> cell_row;
    // Whether what this thread draws goes into a layer's kept picture (see PaintingKeptPicture,
    // which sets it): a polygon met there keeps its coverage from its first meeting.
    bool painting_kept_picture = false;
};

// This thread's context: the one per-thread object of the pixel code, everything else it keeps on
// a thread is in here. Inline, as a frame asks for it tens of thousands of times (for each room
// and for the meter), where a call each time was half a percent of a painted frame.
inline DrawingContext& drawing_context() {
    thread_local DrawingContext context;
    return context;
}

// Charges `units` of work to the list being replayed on this thread. False once the list has asked
// for more than its bound, from the charge that went past it on: the step charged is to
// draw nothing, and so is every step after it in the list (the replay stops at its next record).
// Always true outside a list. A step is charged before it draws, by what it may cost at most.
inline bool charge_work(std::uint64_t units);
// Whether the list being replayed has spent its bound: a step that would draw now draws nothing.
inline bool work_spent() { return drawing_context().work.spent; }
// `charge_work` outside a list, and for a step that fills what room the list has or more
// (replay.cpp).
bool charge_work_past_room(std::uint64_t units);
inline bool charge_work(std::uint64_t units) {
    ListWorkMeter& meter = drawing_context().work;
    // Every step a frame draws is charged: the charge that fits is made here.
    if (meter.lists == 0 || units >= meter.room) return charge_work_past_room(units);
    meter.room -= units;
    return true;
}

// A file's room in `held`, made at its first call on this thread. Called by the file that
// defines the room (where its type is complete), once per call of the writer that works in it.
template <class Room>
Room& room(HeldRoom<Room>& held) {
    if (!held) held.reset(new Room());
    return *held;
}

// Sets a flag of the context for as long as it lives, and then puts back what it was: the flag
// says that the replay on this thread is within some drawing, one within another included.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag), was_(flag) { flag = true; }
    ~FlagScope() { flag_ = was_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool was_;
};

}  // namespace qel_raster::detail
