# SPDX-License-Identifier: CC-BY-SA-4.0

nav_tictactoe = Morpion
party_ttt_rules = Alignez trois symboles identiques sur une ligne, une colonne ou une diagonale. Le joueur 1 a la croix, le joueur 2 le rond. En solo, vous affrontez l’ordinateur.
party_cross = Croix
party_ring = Rond
party_wins_count = Victoires : { $n }
