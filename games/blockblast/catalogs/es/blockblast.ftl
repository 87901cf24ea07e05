# SPDX-License-Identifier: CC-BY-SA-4.0

nav_blockblast = Block Blast
bb_board_a11y = Tablero y bandeja de piezas de Block Blast
bb_no_moves = Ninguna pieza de la bandeja cabe en el tablero.
bb_choose_difficulty = Elige la dificultad
bb_easy = Fácil
bb_normal = Normal
bb_hard = Difícil
bb_detail_easy = Cada tanda de tres piezas se puede colocar.
bb_detail_normal = Las piezas suelen caber. Un reto equilibrado.
bb_detail_hard = Piezas al azar. El tablero puede quedarse sin sitio.
bb_msg_perfect = ¡TABLERO LIMPIO!
bb_msg_flawless = ¡IMPECABLE!
bb_msg_unbelievable = ¡INCREÍBLE!
bb_msg_legendary = ¡LEGENDARIO!
bb_msg_unstoppable = ¡IMPARABLE!
bb_msg_amazing = ¡Asombroso!
bb_msg_incredible = ¡Tremendo!
bb_msg_spectacular = ¡Espectacular!
bb_msg_awesome = ¡Genial!
bb_msg_excellent = ¡Excelente!
bb_msg_fantastic = ¡Fantástico!
bb_msg_great = ¡Muy bien!
bb_msg_smooth = ¡Fino!
bb_msg_slick = ¡Qué maña!
bb_msg_nice = ¡Bien!
bb_msg_good = ¡Bueno!
bb_msg_sweet = ¡Dulce!
bb_combo = Combo ×{ $n }
bb_lines = { NUMBER($n) ->
    [one] { $n } línea
   *[other] { $n } líneas
}
bb_help_intro = Encaja las piezas de la bandeja en el tablero de 8×8. Llena una fila o una columna entera para despejarla y sumar puntos.
bb_help_play = Cómo se juega
bb_help_play_1 = • **Arrastra** una pieza de la bandeja al tablero. Las piezas nunca giran y una sombra muestra dónde caerá.
bb_help_play_2 = • Con el teclado, pulsa **1**, **2** o **3** para coger una pieza, muévela con las **flechas** y pulsa el mismo número para colocarla. **Retroceso** la devuelve a la bandeja.
bb_help_play_3 = • Cuando las tres piezas están en el tablero, llegan tres nuevas.
bb_help_score = Puntuación
bb_help_score_1 = • Cada bloque que colocas suma puntos, y cada fila o columna que despejas suma muchos más. Despejar varias líneas a la vez es lo que más puntúa.
bb_help_score_2 = • Despeja líneas en jugadas seguidas para encadenar un **combo**: multiplica tus puntos hasta ×4. Tres jugadas seguidas sin despejar lo terminan.
bb_help_score_3 = • Vacía todo el tablero y gana un bonus de **5000 puntos**.
bb_help_difficulty = Dificultad
bb_help_difficulty_1 = En **Fácil** cada tanda de tres piezas se puede colocar, en **Normal** suelen caber y en **Difícil** se reparten al azar.
bb_help_over_1 = La partida termina cuando ninguna de las piezas que quedan en la bandeja cabe en el tablero.
