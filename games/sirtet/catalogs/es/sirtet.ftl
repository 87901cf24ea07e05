# SPDX-License-Identifier: CC-BY-SA-4.0

nav_sirtet = Sirtet
st_level = Nivel
st_lines = Líneas
st_next = Siguiente
st_next_a11y = Siguiente pieza
st_clear_single = SENCILLA
st_clear_double = DOBLE
st_clear_triple = TRIPLE
st_clear_sirtet = ¡SIRTET!
st_game_over = Fin de la partida
st_help_intro = Apila las piezas que caen y completa filas para borrarlas antes de que se llene el pozo.
st_help_play = Cómo se juega
st_help_play_1 = • **Arrastra a la izquierda o a la derecha** para mover la pieza que cae; con teclado, usa las flechas.
st_help_play_2 = • **Toca** para girar la pieza.
st_help_play_3 = • **Arrastra hacia abajo** para que la pieza caiga más rápido.
st_help_lines = Borrar líneas
st_help_lines_1 = • Completa una fila horizontal para borrarla.
st_help_lines_2 = • Borrar **varias líneas a la vez** da puntos extra. Cuatro de golpe es el mejor premio.
st_help_levels = Niveles y velocidad
st_help_levels_1 = El juego se acelera a medida que borras líneas. En los niveles altos las piezas caen más rápido.
st_help_over_1 = La partida termina cuando una pieza nueva ya no cabe en el pozo.
