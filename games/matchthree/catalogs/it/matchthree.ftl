# SPDX-License-Identifier: CC-BY-SA-4.0

# The levels' names.
mt_classic = Classico
mt_corners = Angoli
mt_bridges = Ponti
mt_diamond = Diamante
mt_windows = Finestre
mt_mixed = Misto

# What a level still needs, listed under the score.
mt_need_points = { $n ->
    [one] 1 punto
   *[other] { $n } punti
}
mt_need_circles = { $n ->
    [one] 1 cerchio rosso
   *[other] { $n } cerchi rossi
}
mt_need_layers = { $n ->
    [one] 1 strato di ghiaccio
   *[other] { $n } strati di ghiaccio
}

# The candy themes.
mt_theme_jewels = Gemme
mt_theme_stones = Pietre
