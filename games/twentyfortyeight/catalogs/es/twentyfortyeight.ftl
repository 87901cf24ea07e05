# SPDX-License-Identifier: CC-BY-SA-4.0

nav_2048 = 2048
tf_game_over = Fin de la partida
tf_keep_going = Seguir jugando
tf_won_title = ¡2048!
tf_easy = Fácil
tf_normal = Normal
tf_hard = Difícil
tf_detail_easy = Solo aparecen 2. 3 deshacer por partida.
tf_detail_normal = Reglas clásicas. 90 % de doses, 10 % de cuatros.
tf_detail_hard = 20 % de cuatros. Aparecen dos fichas por jugada.
tf_undo = Deshacer ({ $n })
tf_undo_a11y = Deshacer la última jugada
tf_won_message = Has conseguido la ficha 2048. ¿Sigues jugando para una puntuación mayor?
tf_help_intro = Combina fichas iguales en un tablero de 4×4 hasta llegar a la ficha **2048**.
tf_help_play = Cómo se juega
tf_help_play_1 = • **Desliza** hacia arriba, abajo, izquierda o derecha para mover todas las fichas en esa dirección; con teclado, usa las flechas.
tf_help_play_2 = • Cuando chocan dos fichas con el **mismo número**, se funden en una sola con su **suma**.
tf_help_play_3 = • Tras cada jugada aparece un **2** nuevo (o a veces un **4**) en una casilla libre al azar.
tf_help_goal = Objetivo
tf_help_goal_1 = Consigue una ficha **2048** para ganar. Después puedes seguir jugando para sumar más puntos.
tf_help_over_1 = La partida termina cuando el tablero está lleno y no hay dos fichas vecinas iguales.
tf_help_tips = Consejos
tf_help_tips_1 = • Elige una esquina y deja allí tu ficha más grande.
tf_help_tips_2 = • Funde siempre en la misma dirección para que las fichas pequeñas se alineen bajo la grande.
tf_help_tips_3 = • En Fácil puedes **deshacer**. Úsalo para corregir un error.
