# SPDX-License-Identifier: CC-BY-SA-4.0

nav_paintfight = 涂色大战
arena_paint_rules = 在 45 秒内涂满比对手更多的场地。按住你角落的摇杆即可移动，松开就停下。覆盖对手的颜色，收集闪电可以加速。星星道具会把一大片区域溅成你的颜色。涂色面积最大的一方获胜。单人游戏时，你的对手是电脑。
arena_remaining = 剩余 { $seconds } 秒
