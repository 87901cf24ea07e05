# SPDX-License-Identifier: CC-BY-SA-4.0
# Titles of the games whose own packages are not part of the program yet.

title_blockblast = Block Blast
title_breakout = Breakout
title_charades = Sciarade
title_matchthree = Tre in fila
title_mines = Mine
title_flipside = Flipside
title_pipes = Tubi
title_chess = Scacchi
title_tictactoe = Tris
title_memory = Memory
title_samething = Stessa cosa
title_moles = Acchiappa la talpa
title_snakes = Serpenti
title_paintfight = Battaglia di colori
title_pool = Biliardo
title_buttonsoccer = Calcio a bottoni
title_dotsboxes = Punti e quadrati
title_impostor = Impostore
title_minigolf = Minigolf
title_fruitduel = Duello di frutta
title_fruitmerge = Fusione di frutta
title_basketball = Pallacanestro
title_sirtet = Sirtet
title_solitaire = Solitario
title_sudoku = Sudoku
