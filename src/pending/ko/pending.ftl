# SPDX-License-Identifier: CC-BY-SA-4.0
# Titles of the games whose own packages are not part of the program yet.

title_samething = 같은 생각
title_moles = 두더지 잡기
title_snakes = 뱀
title_paintfight = 물감 싸움
title_pool = 당구
title_buttonsoccer = 단추 축구
title_impostor = 사기꾼
title_minigolf = 미니 골프
title_fruitduel = 과일 대결
title_fruitmerge = 과일 합치기
title_basketball = 농구
# A game of the route table whose package this build leaves out, and which has no title above.
title_unnamed = { $id }
