# SPDX-License-Identifier: CC-BY-SA-4.0

nav_breakout = Breakout
bk_lives = Vidas
bk_level_caption = Nivel
bk_tap_to_launch = TOCA PARA LANZAR
bk_drag_to_move = ARRASTRA PARA MOVER LA PALA
bk_level_clear = ¡NIVEL { $n } SUPERADO!
bk_next_level = Siguiente nivel
bk_help_intro = Haz rebotar la bola en tu pala para romper todos los ladrillos.
bk_help_play = Cómo se juega
bk_help_play_1 = • **Arrastra** en cualquier parte de la zona de juego para mover la pala. Va por encima de tu dedo, y un deslizamiento rápido hacia arriba golpea la bola con más fuerza.
bk_help_play_2 = • Mantén la bola en juego. Si cae por debajo de la pala, pierdes una vida.
bk_help_play_3 = • Golpea todos los ladrillos para superar el nivel y avanzar. Los ladrillos que rompes en rápida sucesión multiplican tu puntuación.
bk_help_powerups = Potenciadores
bk_help_powerups_1 = Algunos ladrillos sueltan potenciadores al romperse. Atrápalos con la pala para conseguir ventajas pasajeras: una pala más ancha, una bola más lenta, una bola de fuego que atraviesa los ladrillos, bolas extra o una vida extra.
bk_help_lives = Vidas y fin de la partida
bk_help_lives_1 = Empiezas con tres vidas. Si las pierdes todas, se acaba la partida. Al romper todos los ladrillos pasas al siguiente nivel, más rápido, donde algunos ladrillos necesitan más de un golpe.
