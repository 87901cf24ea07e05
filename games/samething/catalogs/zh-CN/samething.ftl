# SPDX-License-Identifier: CC-BY-SA-4.0

nav_samething = 找相同
samething_rules = 每张卡片上有八个图案，只有一个图案两张卡片上都有。在自己的卡片上点它就能得分，然后重新发牌。点错了，对手得一分。先得十分的人获胜。
