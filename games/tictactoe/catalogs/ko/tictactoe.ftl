# SPDX-License-Identifier: CC-BY-SA-4.0

nav_tictactoe = 틱택토
party_ttt_rules = 같은 표시 세 개를 가로, 세로 또는 대각선으로 나란히 놓으세요. 플레이어 1은 X, 플레이어 2는 O입니다. 혼자 할 때는 컴퓨터와 대결합니다.
party_cross = X
party_ring = O
party_wins_count = 승리: { $n }
