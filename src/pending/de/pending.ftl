# SPDX-License-Identifier: CC-BY-SA-4.0
# Titles of the games whose own packages are not part of the program yet.

title_blockblast = Block Blast
title_breakout = Breakout
title_charades = Scharade
title_matchthree = Drei gewinnt
title_mines = Minen
title_flipside = Flipside
title_pipes = Rohre
title_chess = Schach
title_tictactoe = Tic-Tac-Toe
title_memory = Memory
title_samething = Gleicher Gedanke
title_moles = Hau den Maulwurf
title_snakes = Schlangen
title_paintfight = Farbschlacht
title_pool = Billard
title_buttonsoccer = Knopffußball
title_dotsboxes = Käsekästchen
title_impostor = Hochstapler
title_minigolf = Minigolf
title_fruitduel = Obstduell
title_fruitmerge = Obst-Fusion
title_basketball = Basketball
title_sirtet = Sirtet
title_solitaire = Solitär
title_sudoku = Sudoku
