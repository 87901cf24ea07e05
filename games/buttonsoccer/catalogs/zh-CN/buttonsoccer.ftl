# SPDX-License-Identifier: CC-BY-SA-4.0

nav_buttonsoccer = 纽扣足球
buttonsoccer_rules = 向后拖动棋子并松开射门。所有棋子停下后轮到下一位。先得三分获胜。
