# SPDX-License-Identifier: CC-BY-SA-4.0

nav_basketball = 篮球投篮
basketball_swipe = 把球朝篮筐滑出去
basketball_board = 篮球场
basketball_rules = 向上朝篮筐滑动篮球即可投篮。滑动的方向和速度决定你的投篮。每位玩家有 30 秒(单人游戏 45 秒),尽可能多地投进。计时从你的第一次投篮开始。轮到对面一侧的玩家时球场会翻转;已经在空中的球在时间结束后仍可得分。
basketball_point = +1
