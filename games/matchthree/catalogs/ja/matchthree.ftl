# SPDX-License-Identifier: CC-BY-SA-4.0

# The levels' names.
mt_classic = クラシック
mt_corners = コーナー
mt_bridges = ブリッジ
mt_diamond = ダイヤ
mt_windows = ウィンドウ
mt_mixed = ミックス

# What a level still needs, listed under the score.
mt_need_points = { $n } ポイント
mt_need_circles = 赤い丸 { $n } 個
mt_need_layers = 氷 { $n } 層

# The candy themes.
mt_theme_jewels = 宝石
mt_theme_stones = 小石
