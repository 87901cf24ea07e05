# SPDX-License-Identifier: CC-BY-SA-4.0

# The levels' names.
mt_classic = Clássico
mt_corners = Cantos
mt_bridges = Pontes
mt_diamond = Diamante
mt_windows = Janelas
mt_mixed = Misto

# What a level still needs, listed under the score.
mt_need_points = { $n ->
    [one] { $n } ponto
   *[other] { $n } pontos
}
mt_need_circles = { $n ->
    [one] { $n } círculo vermelho
   *[other] { $n } círculos vermelhos
}
mt_need_layers = { $n ->
    [one] { $n } camada de gelo
   *[other] { $n } camadas de gelo
}

# The candy themes.
mt_theme_jewels = Joias
mt_theme_stones = Pedras
