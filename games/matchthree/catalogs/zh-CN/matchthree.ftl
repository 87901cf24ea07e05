# SPDX-License-Identifier: CC-BY-SA-4.0

# The levels' names.
mt_classic = 经典
mt_corners = 四角
mt_bridges = 桥梁
mt_diamond = 菱形
mt_windows = 窗格
mt_mixed = 混合

# What a level still needs, listed under the score.
mt_need_points = { $n } 分
mt_need_circles = { $n } 个红圈
mt_need_layers = { $n } 层冰

# The candy themes.
mt_theme_jewels = 宝石
mt_theme_stones = 卵石
