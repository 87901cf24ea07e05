# SPDX-License-Identifier: CC-BY-SA-4.0

nav_sirtet = Sirtet
st_level = 等级
st_lines = 行数
st_next = 下一个
st_next_a11y = 下一个方块
st_clear_single = 单消
st_clear_double = 双消
st_clear_triple = 三消
st_clear_sirtet = SIRTET！
st_game_over = 游戏结束
st_help_intro = 把落下的方块堆叠起来，在井被填满之前消除填满的行。
st_help_play = 玩法
st_help_play_1 = • **向左或向右拖动**即可移动正在下落的方块；使用键盘时，可用方向键移动。
st_help_play_2 = • **轻点**即可旋转方块。
st_help_play_3 = • **向下拖动**可让方块下落得更快。
st_help_lines = 消除行
st_help_lines_1 = • 将一整行横向填满即可消除它。
st_help_lines_2 = • **一次消除多行**可获得额外分数。一次消除四行奖励最高。
st_help_levels = 等级与速度
st_help_levels_1 = 消除的行越多，游戏就越快。等级越高，方块下落得越快。
st_help_over_1 = 当新的方块再也无法进入井中时，游戏结束。
