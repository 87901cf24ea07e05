# SPDX-License-Identifier: CC-BY-SA-4.0

# The levels' names.
mt_classic = Классика
mt_corners = Углы
mt_bridges = Мосты
mt_diamond = Ромб
mt_windows = Окна
mt_mixed = Всё вместе

# What a level still needs, listed under the score.
mt_need_points = { $n ->
    [one] { $n } очко
    [few] { $n } очка
    [many] { $n } очков
   *[other] { $n } очка
}
mt_need_circles = { $n ->
    [one] { $n } красный круг
    [few] { $n } красных круга
    [many] { $n } красных кругов
   *[other] { $n } красного круга
}
mt_need_layers = { $n ->
    [one] { $n } слой льда
    [few] { $n } слоя льда
    [many] { $n } слоёв льда
   *[other] { $n } слоя льда
}

# The candy themes.
mt_theme_jewels = Самоцветы
mt_theme_stones = Камни
