# SPDX-License-Identifier: CC-BY-SA-4.0

nav_tictactoe = Tic-Tac-Toe
party_ttt_rules = Setze drei gleiche Zeichen in eine Reihe, Spalte oder Diagonale. Spieler 1 spielt das Kreuz, Spieler 2 den Kreis. Allein spielst du gegen den Computer.
party_cross = Kreuz
party_ring = Kreis
party_wins_count = Siege: { $n }
