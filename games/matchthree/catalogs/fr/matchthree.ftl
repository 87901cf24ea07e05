# SPDX-License-Identifier: CC-BY-SA-4.0

# The levels' names.
mt_classic = Classique
mt_corners = Coins
mt_bridges = Ponts
mt_diamond = Losange
mt_windows = Fenêtres
mt_mixed = Mélange

# What a level still needs, listed under the score.
mt_need_points = { $n ->
    [one] { $n } point
   *[other] { $n } points
}
mt_need_circles = { $n ->
    [one] { $n } cercle rouge
   *[other] { $n } cercles rouges
}
mt_need_layers = { $n ->
    [one] { $n } couche de glace
   *[other] { $n } couches de glace
}

# The candy themes.
mt_theme_jewels = Joyaux
mt_theme_stones = Galets
