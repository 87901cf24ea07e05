# SPDX-License-Identifier: CC-BY-SA-4.0
# Titles of the games whose own packages are not part of the program yet.

title_samething = 以心伝心
title_moles = モグラたたき
title_snakes = スネーク
title_paintfight = ペイントバトル
title_pool = ビリヤード
title_buttonsoccer = ボタンサッカー
title_impostor = インポスター
title_minigolf = ミニゴルフ
title_fruitduel = フルーツ対決
title_fruitmerge = フルーツ合体
title_basketball = バスケットボール
# A game of the route table whose package this build leaves out, and which has no title above.
title_unnamed = { $id }
