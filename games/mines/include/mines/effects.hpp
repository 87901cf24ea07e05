#pragma once
// The board's animations: the explosion and the sweep (kept until a new game), the ripple of opened
// cells, the pop of planted and lifted flags and the sparks of an explosion. Started from a move's
// outcome, aged once per frame and dropped when done; drawn by draw.hpp.

#include "mines/model.hpp"
#include "qel_pieces/canvas.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace mines {

using Rgba = qel_pieces::canvas::Rgba;

// A cell opens this long after the tapped one per step of distance, then uncovers in kOpenTime.
inline constexpr double kRippleStep = 0.016;
inline constexpr double kOpenTime = 0.18;
inline constexpr double kFlagPopTime = 0.26;
inline constexpr std::size_t kSparkCount = 26;

// Where the grid lies on the canvas at the last paint.
struct Layout {
    double cell = 0;
    double x = 0;
    double y = 0;

    // The layout for a canvas of `width` by `height`: cells of min((w − 16) / cols, (h − 16) / rows)
    // (the first when the second is not a number), kept within 6 to 54, the grid centred.
    static Layout of(double width, double height, std::uint64_t cols, std::uint64_t rows);
    // The cell under a point, or none off the grid.
    std::optional<std::uint64_t> hit(double px, double py, std::uint64_t cols, std::uint64_t rows) const;
    friend bool operator==(const Layout&, const Layout&) = default;
};

struct Particle {
    Rgba colour;
    double x = 0, y = 0;
    double vx = 0, vy = 0;
    double age = 0;
    double life = 0;
};

// What the running animations do to one cell in this frame.
struct CellMotion {
    // The uncovering progress (age − delay) / kOpenTime of an opened cell; none once it has finished.
    std::optional<double> opening;
    // The pop-in progress of a flag just planted or lifted on the cell; 1 when none runs.
    double flag = 1;
    friend bool operator==(const CellMotion&, const CellMotion&) = default;
};

struct Effects {
    struct Explosion {
        std::uint64_t cell = 0;
        double age = 0;
    };
    struct Win {
        double age = 0;
    };
    struct Opening {
        std::uint64_t cell = 0;
        double delay = 0;
        double age = 0;
    };
    struct FlagPop {
        std::uint64_t cell = 0;
        double age = 0;
    };

    std::optional<Explosion> explosion;
    std::optional<Win> win;
    std::vector<Opening> openings;
    std::vector<FlagPop> flag_pops;
    std::vector<Particle> particles;

    // Starts what a move on `cell` shows: the flag pop, the ripple (each opened cell delayed by its
    // distance from `cell`), the explosion with its sparks at the exploded cell's centre, the sweep.
    void start(const Outcome& outcome, std::uint64_t cell, std::uint64_t cols, const Layout& layout);
    // The 26 sparks of an explosion at `cell`, seeded by the cell so a replay looks the same.
    void add_sparks(std::uint64_t cell, double cx, double cy);
    // Ages everything by `dt` seconds and drops what has finished.
    void tick(double dt);
    // Something is still moving.
    bool animating() const;
    void clear() { *this = Effects{}; }

    // The motion of every cell of a board of `cells` cells, gathered in one pass over the
    // animations: a frame looks each cell up here, so its cost grows with the cells plus the
    // animations, not with their product. Where a cell has several entries, the first in list order
    // that is still running counts.
    std::vector<CellMotion> motion_by_cell(std::uint64_t cells) const;
};

}  // namespace mines
