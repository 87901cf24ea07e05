# SPDX-License-Identifier: CC-BY-SA-4.0

nav_impostor = 内鬼
impostor_rules = 轮流传递设备，悄悄查看自己的词。其中一名玩家是内鬼。大家给出线索、展开讨论，然后一起投票揪出内鬼。
impostor_word_for = { $player } 的词
impostor_hold = 按住查看
impostor_role = 你是内鬼！
impostor_discuss = 讨论
impostor_clues = 轮流说出一个与秘密词相关的词或短语。按顺时针方向进行 1–3 轮，然后讨论谁可能是内鬼。
impostor_vote = 投票
impostor_choose = 大家一起决定谁是内鬼。
impostor_confirm = 投票给 { $player }？
impostor_caught = 内鬼被揪出来了！
impostor_escaped = 内鬼获胜！
impostor_secret = 秘密词
impostor_pass = 请交给 { $player }
impostor_hint = 向内鬼显示类别
impostor_roles = 内鬼
impostor_categories = 类别
impostor_language = 词语语言
impostor_next = 下一轮
impostor_content = { $text }
impostor_deck_english = English
impostor_deck_spanish = Español
impostor_deck_french = Français
impostor_deck_german = Deutsch
impostor_deck_italian = Italiano
impostor_deck_portuguese = Português
