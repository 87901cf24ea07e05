# SPDX-License-Identifier: CC-BY-SA-4.0

nav_moles = 打地鼠
party_moles_rules = 点击你颜色的地鼠。所有人同时游戏，最先得到 30 分的颜色获胜。每只地鼠只计一次分。单人游戏时由电脑作为对手。
party_moles_race = 先到 30 分 · 点击你的颜色
