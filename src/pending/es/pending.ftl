# SPDX-License-Identifier: CC-BY-SA-4.0
# Titles of the games whose own packages are not part of the program yet.

title_blockblast = Block Blast
title_breakout = Breakout
title_charades = Charadas
title_matchthree = Tres en línea
title_mines = Minas
title_flipside = Flipside
title_pipes = Tuberías
title_chess = Ajedrez
title_tictactoe = Tres en raya
title_memory = Memoria
title_samething = Lo mismo
title_moles = Golpea al topo
title_snakes = Serpientes
title_paintfight = Guerra de pintura
title_pool = Billar
title_buttonsoccer = Fútbol de botones
title_dotsboxes = Puntos y cajas
title_impostor = Impostor
title_minigolf = Minigolf
title_fruitduel = Duelo de frutas
title_fruitmerge = Fusión de frutas
title_basketball = Baloncesto
title_sirtet = Sirtet
title_solitaire = Solitario
title_sudoku = Sudoku
