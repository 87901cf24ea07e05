# SPDX-License-Identifier: CC-BY-SA-4.0

nav_tictactoe = Tris
party_ttt_rules = Metti tre segni uguali in fila su una riga, una colonna o una diagonale. Il giocatore 1 usa la croce, il giocatore 2 il cerchio. Da solo, giochi contro il computer.
party_cross = Croce
party_ring = Cerchio
party_wins_count = Vittorie: { $n }
