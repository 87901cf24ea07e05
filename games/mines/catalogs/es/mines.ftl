# SPDX-License-Identifier: CC-BY-SA-4.0

nav_mines = Minas
mi_mines_left = Minas
mi_time = Tiempo
mi_flag_mode = Modo bandera
mi_flag_mode_a11y = Modo bandera: al tocar se coloca una bandera
mi_board_a11y = Tablero de minas
mi_choose = Elige un tablero
mi_easy = Fácil
mi_medium = Medio
mi_hard = Difícil
mi_board_detail = { $cols } × { $rows } · { NUMBER($mines) ->
    [one] { $mines } mina
   *[other] { $mines } minas
}
mi_swept = ¡DESPEJADO!
mi_boom = ¡BUM!
mi_try_again = Reintentar
mi_best_time = Mejor tiempo
mi_new_best = ¡Nuevo mejor tiempo!
mi_records = Récords
mi_record_line = { $won } ganadas de { $played }
mi_reset_records = Restablecer récords
mi_reset_records_title = ¿Restablecer récords?
mi_reset_records_message = Se borrarán para siempre todos los mejores tiempos y recuentos de partidas de Minas.
mi_help_intro = Cada tablero esconde minas. Destapa todas las casillas que no lo sean y el tablero quedará despejado.
mi_help_play = Cómo se juega
mi_help_play_1 = • Toca una casilla para destaparla. **El primer toque siempre es seguro** y abre un claro desde el que empezar.
mi_help_play_2 = • Un número indica cuántas minas tocan esa casilla, contando las diagonales. Una casilla vacía abre todo lo que la rodea.
mi_help_play_3 = • **Mantén pulsada una casilla** para poner una bandera donde creas que hay una mina, o activa el **Modo bandera** y toca. Mantén pulsada una bandera para quitarla.
mi_help_play_4 = • Toca un número que ya tenga todas sus banderas y el resto de sus vecinas se abrirá de golpe. Es rápido, y sale mal si alguna bandera está mal puesta.
mi_help_keys = Teclado
mi_help_keys_1 = • Las flechas mueven el cursor, **Espacio** o **Intro** destapan y **F** pone o quita una bandera.
