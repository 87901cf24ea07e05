# SPDX-License-Identifier: CC-BY-SA-4.0
# Titles of the games whose own packages are not part of the program yet.

title_samething = 心有灵犀
title_moles = 打地鼠
title_snakes = 贪吃蛇
title_paintfight = 涂色大战
title_pool = 台球
title_buttonsoccer = 纽扣足球
title_impostor = 内鬼
title_minigolf = 迷你高尔夫
title_fruitduel = 水果对决
title_fruitmerge = 合成水果
title_basketball = 篮球
# A game of the route table whose package this build leaves out, and which has no title above.
title_unnamed = { $id }
