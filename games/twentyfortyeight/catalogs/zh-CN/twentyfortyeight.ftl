# SPDX-License-Identifier: CC-BY-SA-4.0

nav_2048 = 2048
tf_game_over = 游戏结束
tf_keep_going = 继续游戏
tf_won_title = 2048!
tf_easy = 简单
tf_normal = 普通
tf_hard = 困难
tf_detail_easy = 只出现 2。每局可撤销 3 次。
tf_detail_normal = 经典规则。90% 出 2，10% 出 4。
tf_detail_hard = 20% 出 4。每步出现两块方块。
tf_undo = 撤销（{ $n }）
tf_undo_a11y = 撤销上一步
tf_won_message = 你合成了 2048 方块。继续挑战更高分吗？
tf_help_intro = 在 4×4 的棋盘上合并相同的方块，合成 **2048** 方块。
tf_help_play = 玩法
tf_help_play_1 = • 向上、下、左、右**滑动**，所有方块都会朝该方向移动；使用键盘时按方向键。
tf_help_play_2 = • 两个**数字相同**的方块相撞时，会合并成一个数字为两者**之和**的方块。
tf_help_play_3 = • 每走一步，随机空格中会出现一个新的 **2**（有时是 **4**）。
tf_help_goal = 目标
tf_help_goal_1 = 合成 **2048** 方块即可获胜。获胜后还可以继续挑战更高分。
tf_help_over_1 = 棋盘填满且没有相邻方块数字相同时，游戏结束。
tf_help_tips = 技巧
tf_help_tips_1 = • 选定一个角落，把最大的方块一直放在那里。
tf_help_tips_2 = • 尽量朝同一方向合并，让小方块排在大方块下面。
tf_help_tips_3 = • 简单难度下可以**撤销**。用它来挽回失误。
