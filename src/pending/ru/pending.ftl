# SPDX-License-Identifier: CC-BY-SA-4.0
# Titles of the games whose own packages are not part of the program yet.

title_samething = Одно и то же
title_moles = Ударь крота
title_snakes = Змейки
title_paintfight = Битва красок
title_pool = Бильярд
title_buttonsoccer = Пуговичный футбол
title_impostor = Самозванец
title_minigolf = Мини-гольф
title_fruitduel = Фруктовая дуэль
title_fruitmerge = Фруктовое слияние
title_basketball = Баскетбол
# A game of the route table whose package this build leaves out, and which has no title above.
title_unnamed = { $id }
