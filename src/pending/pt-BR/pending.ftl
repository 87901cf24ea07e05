# SPDX-License-Identifier: CC-BY-SA-4.0
# Titles of the games whose own packages are not part of the program yet.

title_blockblast = Block Blast
title_breakout = Breakout
title_charades = Mímica
title_matchthree = Combine três
title_mines = Minas
title_flipside = Flipside
title_pipes = Canos
title_chess = Xadrez
title_tictactoe = Jogo da velha
title_memory = Memória
title_samething = Mesma coisa
title_moles = Acerte a toupeira
title_snakes = Cobras
title_paintfight = Guerra de tinta
title_pool = Sinuca
title_buttonsoccer = Futebol de botão
title_dotsboxes = Pontos e caixas
title_impostor = Impostor
title_minigolf = Minigolfe
title_fruitduel = Duelo de frutas
title_fruitmerge = Fusão de frutas
title_basketball = Basquete
title_sirtet = Sirtet
title_solitaire = Paciência
title_sudoku = Sudoku
