# SPDX-License-Identifier: CC-BY-SA-4.0

nav_dotsboxes = 点格棋
dotsboxes_rules = 点击两个点之间的空白线段。围成一个格子即可占领它，并再走一步。占领格子最多的玩家获胜。
