# SPDX-License-Identifier: CC-BY-SA-4.0
# Titles of the games whose own packages are not part of the program yet.

title_charades = Шарады
title_moles = Ударь крота
title_snakes = Змейки
title_paintfight = Битва красок
title_impostor = Самозванец
title_minigolf = Мини-гольф
title_fruitmerge = Фруктовое слияние
# A game of the route table whose package this build leaves out, and which has no title above.
title_unnamed = { $id }
