# SPDX-License-Identifier: CC-BY-SA-4.0

nav_snakes = 贪吃蛇
arena_snakes_rules = 用你所在角落的摇杆控制蛇的方向。每一拍你的蛇都会长出一节新身体，回合越往后节拍越快。越过边缘会从对面一侧出现。避开其他蛇的头和身体；自己的尾巴可以穿过。最后存活的蛇获胜。单人游戏时由电脑担任对手。
arena_alive = 存活
