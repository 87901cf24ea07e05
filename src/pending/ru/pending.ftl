# SPDX-License-Identifier: CC-BY-SA-4.0
# Titles of the games whose own packages are not part of the program yet.

title_blockblast = Block Blast
title_breakout = Арканоид
title_charades = Шарады
title_matchthree = Три в ряд
title_mines = Мины
title_flipside = Flipside
title_pipes = Трубы
title_chess = Шахматы
title_tictactoe = Крестики-нолики
title_memory = Мемори
title_samething = Одно и то же
title_moles = Ударь крота
title_snakes = Змейки
title_paintfight = Битва красок
title_pool = Бильярд
title_buttonsoccer = Пуговичный футбол
title_dotsboxes = Точки и квадраты
title_impostor = Самозванец
title_minigolf = Мини-гольф
title_fruitduel = Фруктовая дуэль
title_fruitmerge = Фруктовое слияние
title_basketball = Баскетбол
title_sirtet = Sirtet
title_solitaire = Пасьянс
title_sudoku = Судоку
