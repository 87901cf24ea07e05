# SPDX-License-Identifier: CC-BY-SA-4.0

# The levels' names.
mt_classic = Classic
mt_corners = Corners
mt_bridges = Bridges
mt_diamond = Diamond
mt_windows = Windows
mt_mixed = Mixed

# What a level still needs, listed under the score.
mt_need_points = { $n ->
    [one] 1 point
   *[other] { $n } points
}
mt_need_circles = { $n ->
    [one] 1 red circle
   *[other] { $n } red circles
}
mt_need_layers = { $n ->
    [one] 1 ice layer
   *[other] { $n } ice layers
}

# The candy themes.
mt_theme_jewels = Jewels
mt_theme_stones = Stones
