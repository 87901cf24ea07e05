# SPDX-License-Identifier: CC-BY-SA-4.0

nav_minigolf = 迷你高尔夫
minigolf_rules = 从球向后拖动，松开即可推杆。轮流击球，借助障碍物反弹，把球打进洞里。共进行七轮，进洞次数最多的人获胜。
