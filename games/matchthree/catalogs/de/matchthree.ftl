# SPDX-License-Identifier: CC-BY-SA-4.0

# The levels' names.
mt_classic = Klassisch
mt_corners = Ecken
mt_bridges = Brücken
mt_diamond = Raute
mt_windows = Fenster
mt_mixed = Gemischt

# What a level still needs, listed under the score.
mt_need_points = { $n ->
    [one] 1 Punkt
   *[other] { $n } Punkte
}
mt_need_circles = { $n ->
    [one] 1 roter Kreis
   *[other] { $n } rote Kreise
}
mt_need_layers = { $n ->
    [one] 1 Eisschicht
   *[other] { $n } Eisschichten
}

# The candy themes.
mt_theme_jewels = Juwelen
mt_theme_stones = Steine
