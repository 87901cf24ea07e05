# SPDX-License-Identifier: CC-BY-SA-4.0

# The levels' names.
mt_classic = Clásico
mt_corners = Esquinas
mt_bridges = Puentes
mt_diamond = Diamante
mt_windows = Ventanas
mt_mixed = Mixto

# What a level still needs, listed under the score.
mt_need_points = { $n ->
    [one] 1 punto
   *[other] { $n } puntos
}
mt_need_circles = { $n ->
    [one] 1 círculo rojo
   *[other] { $n } círculos rojos
}
mt_need_layers = { $n ->
    [one] 1 capa de hielo
   *[other] { $n } capas de hielo
}

# The candy themes.
mt_theme_jewels = Joyas
mt_theme_stones = Piedras
