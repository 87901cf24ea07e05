# SPDX-License-Identifier: CC-BY-SA-4.0

# The levels' names.
mt_classic = 클래식
mt_corners = 코너
mt_bridges = 다리
mt_diamond = 다이아몬드
mt_windows = 창문
mt_mixed = 혼합

# What a level still needs, listed under the score.
mt_need_points = { $n }점
mt_need_circles = 빨간 원 { $n }개
mt_need_layers = 얼음 { $n }겹

# The candy themes.
mt_theme_jewels = 보석
mt_theme_stones = 조약돌
