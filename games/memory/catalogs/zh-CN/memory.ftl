# SPDX-License-Identifier: CC-BY-SA-4.0

nav_memory = 记忆翻牌
party_memory_rules = 每次翻开两张牌。图案相同就赢得这一对，并且可以接着翻；图案不同则轮到下一位。把十五对全部找出来，配对最多的人获胜。单人游戏时，你的对手是电脑。
party_matched = 已配对
party_card_value = 第 { $n } 张
party_hidden = 背面朝上
