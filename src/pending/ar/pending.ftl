# SPDX-License-Identifier: CC-BY-SA-4.0
# Titles of the games whose own packages are not part of the program yet.

title_samething = الشيء نفسه
title_moles = اضرب الخلد
title_snakes = الثعابين
title_paintfight = معركة الألوان
title_pool = البلياردو
title_buttonsoccer = كرة الأزرار
title_impostor = المحتال
title_minigolf = الغولف المصغر
title_fruitduel = مبارزة الفواكه
title_fruitmerge = دمج الفواكه
title_basketball = كرة السلة
# A game of the route table whose package this build leaves out, and which has no title above.
title_unnamed = { $id }
