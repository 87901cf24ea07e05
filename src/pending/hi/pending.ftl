# SPDX-License-Identifier: CC-BY-SA-4.0
# Titles of the games whose own packages are not part of the program yet.

title_blockblast = Block Blast
title_breakout = ब्रेकआउट
title_charades = डम्ब शराड्स
title_matchthree = तीन मिलाओ
title_mines = माइंस
title_flipside = Flipside
title_pipes = पाइप
title_chess = शतरंज
title_tictactoe = टिक-टैक-टो
title_memory = मेमोरी
title_samething = एक ही बात
title_moles = छछूंदर मारो
title_snakes = सांप
title_paintfight = रंगों की लड़ाई
title_pool = पूल
title_buttonsoccer = बटन फ़ुटबॉल
title_dotsboxes = बिंदु और डिब्बे
title_impostor = धोखेबाज़
title_minigolf = मिनी गोल्फ़
title_fruitduel = फलों का मुकाबला
title_fruitmerge = फल मिलाओ
title_basketball = बास्केटबॉल
title_sirtet = Sirtet
title_solitaire = सॉलिटेयर
title_sudoku = सुडोकू
