# SPDX-License-Identifier: CC-BY-SA-4.0
# Titles of the games whose own packages are not part of the program yet.

title_charades = ジェスチャー
title_moles = モグラたたき
title_snakes = スネーク
title_paintfight = ペイントバトル
title_impostor = インポスター
title_minigolf = ミニゴルフ
title_fruitmerge = フルーツ合体
# A game of the route table whose package this build leaves out, and which has no title above.
title_unnamed = { $id }
