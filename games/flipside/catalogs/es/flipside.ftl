# SPDX-License-Identifier: CC-BY-SA-4.0

nav_flipside = Flipside
fs_black = Negras
fs_white = Blancas
fs_black_turn = Mueven las negras
fs_white_turn = Mueven las blancas
fs_thinking = Las blancas están pensando…
fs_passed = El otro bando no puede mover y pasa. { $turn }
fs_black_wins = ¡Ganan las negras!
fs_white_wins = ¡Ganan las blancas!
fs_draw = ¡Empate!
fs_final_score = Negras { $black } · Blancas { $white }
fs_board_hint = Los puntos marcan las jugadas válidas. El punto dorado marca la última jugada.
fs_board_a11y = Tablero de Flipside. Usa las flechas para elegir una casilla y Intro para colocar una ficha.
fs_mode = Rival
fs_solo = Ordenador
fs_start = Empezar partida
fs_help_rules = Empiezan las negras. Coloca una ficha en una casilla marcada para atrapar una línea de fichas rivales entre ella y una de las tuyas. Cada ficha atrapada pasa a tu color, en horizontal, vertical o diagonal.
fs_help_pass = Si no tienes ninguna jugada válida, pasas el turno automáticamente. Cuando ningún bando puede mover, la partida termina, aunque queden casillas vacías. Gana quien tenga más fichas.
fs_help_solo = Juega con negras contra el ordenador o elige Dos jugadores en Nueva partida para compartir el tablero. Fácil juega al azar; Medio y Difícil piensan por adelantado. Las esquinas no se pueden voltear: ¡hazte con ellas!
fs_help_keys = Toca una casilla marcada para jugar. Con teclado, mueve el marco dorado con las flechas y pulsa Espacio o Intro para colocar una ficha. Pulsa P o Escape para pausar. La partida se guarda al salir; la pausa también detiene al ordenador y las animaciones.
fs_selection = { $column }{ $row }: { $state }
fs_legal = Jugada válida
fs_empty = Vacía
