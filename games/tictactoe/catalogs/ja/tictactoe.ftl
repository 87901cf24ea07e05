# SPDX-License-Identifier: CC-BY-SA-4.0

nav_tictactoe = 三目並べ
party_ttt_rules = 同じ印を縦・横・斜めのいずれかに3つ並べましょう。プレイヤー1はバツ、プレイヤー2はマルです。ひとりで遊ぶときはコンピューターと対戦します。
party_cross = バツ
party_ring = マル
party_wins_count = 勝利数: { $n }
