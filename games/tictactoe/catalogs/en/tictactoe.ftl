# SPDX-License-Identifier: CC-BY-SA-4.0

nav_tictactoe = Tic-Tac-Toe
party_ttt_rules = Place three matching marks in a row, column, or diagonal. Player 1 is the cross; Player 2 is the ring. In solo play, you face the computer.
party_cross = Cross
party_ring = Ring
party_wins_count = Wins: { $n }
