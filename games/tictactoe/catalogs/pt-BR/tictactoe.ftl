# SPDX-License-Identifier: CC-BY-SA-4.0

nav_tictactoe = Jogo da velha
party_ttt_rules = Coloque três marcas iguais em uma linha, coluna ou diagonal. O jogador 1 é o X; o jogador 2 é o círculo. No modo solo, você enfrenta o computador.
party_cross = X
party_ring = Círculo
party_wins_count = Vitórias: { $n }
