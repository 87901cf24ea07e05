# SPDX-License-Identifier: CC-BY-SA-4.0

# The levels' names.
mt_classic = Klasik
mt_corners = Sudut
mt_bridges = Jembatan
mt_diamond = Berlian
mt_windows = Jendela
mt_mixed = Campuran

# What a level still needs, listed under the score.
mt_need_points = { $n } poin
mt_need_circles = { $n } lingkaran merah
mt_need_layers = { $n } lapisan es

# The candy themes.
mt_theme_jewels = Permata
mt_theme_stones = Batu
