# SPDX-License-Identifier: CC-BY-SA-4.0
# Titles of the games whose own packages are not part of the program yet.

title_blockblast = Block Blast
title_breakout = Breakout
title_charades = Tebak Gaya
title_matchthree = Cocokkan Tiga
title_mines = Ranjau
title_flipside = Flipside
title_pipes = Pipa
title_chess = Catur
title_tictactoe = Tic-Tac-Toe
title_memory = Memori
title_samething = Hal yang Sama
title_moles = Pukul Tikus Tanah
title_snakes = Ular
title_paintfight = Perang Cat
title_pool = Biliar
title_buttonsoccer = Sepak Bola Kancing
title_dotsboxes = Titik dan Kotak
title_impostor = Penipu
title_minigolf = Golf Mini
title_fruitduel = Duel Buah
title_fruitmerge = Gabung Buah
title_basketball = Bola Basket
title_sirtet = Sirtet
title_solitaire = Solitaire
title_sudoku = Sudoku
