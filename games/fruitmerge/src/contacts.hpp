#pragma once
// The contacts of the jar's fixed step: found once before the fruits move, solved on velocities,
// the fruits moved, what overlap is left pushed out on positions alone; and the push that moves a
// fruit made by a merge clear of its neighbours.

#include "fruitmerge/model.hpp"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace fruitmerge::contacts {

// Pairs of touching fruits of a kind that may merge (indices, the lower first), at most one pair
// for each fruit, in the order found.
using Merges = std::vector<std::pair<std::size_t, std::size_t>>;

// One step's gravity, damping, contacts and motion for every fruit, from what the contacts carried
// in from the last step (`carried`, which is left holding what they carry on). Raises the hit cues
// and lists the pairs that merge, which push neither on the other.
void advance(std::vector<Fruit>& fruits, const Shapes& shapes, CarriedPairs& carried, std::vector<Cue>& cues,
             Merges& merges);

// Moves every fruit inside the walls and floor and apart from the fruits it overlaps past the slop
// (but for pairs about to merge), on positions alone.
void push_apart(std::vector<Fruit>& fruits, const Shapes& shapes);

// Moves every fruit inside the walls and floor and apart from the fruits it overlaps by more than
// `tolerance`, on positions alone; fruits that may merge are moved clear of each other, so that
// none merges at once. Gives the number of pairs that may merge found overlapping before the move,
// or none when overlaps past `tolerance` are left after the rounds it takes.
std::optional<std::size_t> separate(std::vector<Fruit>& fruits, const Shapes& shapes, double tolerance);

}  // namespace fruitmerge::contacts
