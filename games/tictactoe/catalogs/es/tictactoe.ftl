# SPDX-License-Identifier: CC-BY-SA-4.0

nav_tictactoe = Tres en raya
party_ttt_rules = Coloca tres marcas iguales en una fila, columna o diagonal. El jugador 1 juega con la cruz y el jugador 2 con el círculo. Si juegas solo, te enfrentas al ordenador.
party_cross = Cruz
party_ring = Círculo
party_wins_count = Victorias: { $n }
