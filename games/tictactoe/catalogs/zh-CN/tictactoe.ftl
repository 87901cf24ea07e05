# SPDX-License-Identifier: CC-BY-SA-4.0

nav_tictactoe = 井字棋
party_ttt_rules = 在同一行、同一列或对角线上连成三个相同的标记。玩家 1 使用叉，玩家 2 使用圈。单人模式下，你的对手是电脑。
party_cross = 叉
party_ring = 圈
party_wins_count = 胜场：{ $n }
