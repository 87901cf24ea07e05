#pragma once
// Covers and navigation pages. A cover presents one page per item over whatever lies beneath it:
// setting the item builds the page in a scope of its own and asks the native side to present it;
// clearing it asks for the dismissal and tears the page down once the native side reports that the
// dismissal has finished. A registered cover also makes its item part of the route. Navigation
// pages report their size into a shared table so the container that holds them can lay them out.

#include "qel/borrow_cell.hpp"
#include "qel_core/layout/layout.hpp"
#include "qel_core/tree/node_id.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qel_pieces::nav {

// --- per-thread state shared by the navigation pieces ----------------------------------------

// One enclosing navigation container; the handles are filled by the container that pushes it.
struct NavContext {
    std::uint32_t tag = 0;  // 0: no context
    std::uint32_t word = 0;
    std::shared_ptr<void> first;
    std::shared_ptr<void> second;
    std::shared_ptr<void> third;
    std::shared_ptr<void> fourth;
};

using VisibilityPredicate = std::shared_ptr<const std::function<bool()>>;

struct NavPiecesState {
    qel::BorrowCell<std::vector<NavContext>> contexts{"qel-pieces: navigation contexts already borrowed"};
    qel::BorrowCell<std::vector<VisibilityPredicate>> visibility{"qel-pieces: navigation visibility already borrowed"};
    std::uint64_t presentation_counter = 1;
    qel::BorrowCell<std::unordered_map<std::uint64_t, std::uint64_t>> depth_uses{
        "qel-pieces: navigation depth uses already borrowed"};
};

// This thread's state, created on first use.
NavPiecesState& nav_pieces_state();

NavContext current_context();
std::vector<VisibilityPredicate> visibility_snapshot();
// Counts one use at the current nesting depth until the current owner is cleaned up.
void note_depth_use();
// The app's back: the most recently presented active stack that can go back does so.
bool go_back();

// --- covers ----------------------------------------------------------------------------------

struct CoverProps {
    bool sheet = false;
    bool full_screen = false;
    bool large = false;
    friend bool operator==(const CoverProps&, const CoverProps&) = default;
};

struct BackgroundFill {
    enum class Tag : std::uint8_t { Solid = 0, None = 255 };
    Tag tag = Tag::None;
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;
    friend bool operator==(const BackgroundFill&, const BackgroundFill&) = default;
};

struct CoverUpdate {
    enum class Variant : std::uint8_t { Present = 0, SetShield = 1, Dismiss = 2 };
    Variant variant = Variant::Dismiss;
    bool shield = false;        // Present and SetShield
    BackgroundFill background;  // Present
    friend bool operator==(const CoverUpdate&, const CoverUpdate&) = default;
};

// The context a cover gives the scope of its presented page, so covers nested in it order after it.
struct CoverContext {
    std::shared_ptr<std::uint64_t> rank;
    std::uint64_t depth = 0;
};

// How an item converts to and from a route segment.
template <class T>
struct ItemTraits;

template <>
struct ItemTraits<std::string> {
    static std::optional<std::string> parse(const std::string& segment) { return segment; }
    static std::string segment(const std::string& item) { return item; }
};

template <class T>
struct Cover {
    std::shared_ptr<const std::function<void(BackgroundFill&, const T&)>> background;
    qel_reactive::Signal<std::optional<T>> item{std::nullopt};
    std::shared_ptr<const std::function<ChildBuilder(const T&)>> content;
    bool sheet = false;
    bool full_screen = false;
    bool large = false;
    bool register_stack = false;
};

namespace detail {

// The cover with its item type erased: items are handled through their segment texts.
struct ErasedCover {
    std::function<std::optional<std::string>()> read_tracked;    // segment of the item, tracked
    std::function<std::optional<std::string>()> read_untracked;  // segment of the item
    std::function<bool(const std::string&)> select;              // parse and set
    std::function<void()> clear;                                 // set to none
    std::function<ChildBuilder()> content;                       // page of the current item
    std::function<std::optional<BackgroundFill>()> background;   // none: no callback given
    CoverProps props;
    bool register_stack = false;
};

NodeId mount_cover(ErasedCover cover, const NodeId& parent);

}  // namespace detail

// Builds the cover under `parent` and answers its node; an item already set is presented now.
template <class T>
NodeId cover(Cover<T> value, const NodeId& parent) {
    using Traits = ItemTraits<T>;
    auto item = value.item;
    auto current = [item]() -> std::optional<T> { return item.get_untracked(); };
    detail::ErasedCover erased;
    erased.read_tracked = [item]() -> std::optional<std::string> {
        std::optional<T> v = item.get();
        if (!v) return std::nullopt;
        return Traits::segment(*v);
    };
    erased.read_untracked = [item]() -> std::optional<std::string> {
        std::optional<T> v = item.get_untracked();
        if (!v) return std::nullopt;
        return Traits::segment(*v);
    };
    erased.select = [item](const std::string& segment) {
        std::optional<T> parsed = Traits::parse(segment);
        if (!parsed) return false;
        item.set(std::move(parsed));
        return true;
    };
    erased.clear = [item] { item.set(std::nullopt); };
    erased.content = [current, content = value.content]() -> ChildBuilder {
        std::optional<T> v = current();
        if (!v || !content) return {};
        return (*content)(*v);
    };
    erased.background = [current, background = value.background]() -> std::optional<BackgroundFill> {
        if (!background) return std::nullopt;
        BackgroundFill fill;
        if (std::optional<T> v = current()) (*background)(fill, *v);
        return fill;
    };
    erased.props = CoverProps{value.sheet, value.full_screen, value.large};
    erased.register_stack = value.register_stack;
    return detail::mount_cover(std::move(erased), parent);
}

// The frame of a page presented as a card inside `bounds`: the bounds less a margin, no smaller
// than the card's minimum and no larger than its cap (a larger one for `large`), centred.
qel_core::layout::Rect card_frame(qel_core::layout::Rect bounds, bool large);

// --- navigation pages ------------------------------------------------------------------------

// The column of a sidebar layout a page goes to; other navigation views have only one.
enum class NavColumn : std::uint8_t { Sidebar = 0, Middle = 1, Content = 2 };

struct NavPageProps {
    std::string title;
    // The flag its owner hands the page together with its title.
    bool page_flag = false;
    NavColumn column = NavColumn::Content;
    static constexpr auto kLeadingText = &NavPageProps::title;
    friend bool operator==(const NavPageProps&, const NavPageProps&) = default;
};

using PageSizeTable = std::unordered_map<NodeId, std::pair<double, double>>;
using PageSizes = std::shared_ptr<qel::BorrowCell<PageSizeTable>>;

PageSizes make_page_sizes();
NodeId mount_nav_page(const NodeId& parent, NavPageProps props, PageSizes sizes);

}  // namespace qel_pieces::nav
