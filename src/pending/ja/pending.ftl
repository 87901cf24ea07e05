# SPDX-License-Identifier: CC-BY-SA-4.0
# Titles of the games whose own packages are not part of the program yet.

title_blockblast = Block Blast
title_breakout = ブロック崩し
title_charades = ジェスチャー
title_matchthree = マッチ3
title_mines = マインスイーパー
title_flipside = Flipside
title_pipes = パイプ
title_chess = チェス
title_tictactoe = 三目並べ
title_memory = 神経衰弱
title_samething = 以心伝心
title_moles = モグラたたき
title_snakes = スネーク
title_paintfight = ペイントバトル
title_pool = ビリヤード
title_buttonsoccer = ボタンサッカー
title_dotsboxes = ドット&ボックス
title_impostor = インポスター
title_minigolf = ミニゴルフ
title_fruitduel = フルーツ対決
title_fruitmerge = フルーツ合体
title_basketball = バスケットボール
title_sirtet = Sirtet
title_solitaire = ソリティア
title_sudoku = 数独
