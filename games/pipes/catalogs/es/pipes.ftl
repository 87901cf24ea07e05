# SPDX-License-Identifier: CC-BY-SA-4.0

nav_pipes = Tuberías
pp_moves = Giros
pp_connected = Conectadas
pp_goal = Conecta todas las tuberías a la fuente dorada.
pp_solved = ¡Todo conectado!
pp_lock_mode = Modo bloqueo
pp_locked = Bloqueada
pp_unlocked = Desbloqueada
pp_north = arriba
pp_east = derecha
pp_south = abajo
pp_west = izquierda
pp_selection = Fila { $row }, columna { $column }: { $ports }. { $state }.
pp_board_a11y = Tablero de tuberías. Las flechas eligen una casilla, Intro la gira y L la bloquea o desbloquea.
pp_size = Tamaño del tablero
pp_small = 5 × 5
pp_medium = 7 × 7
pp_large = 9 × 9
pp_start = Empezar puzle
pp_restart = Reiniciar puzle
pp_best = Menos giros · este tamaño
pp_help_goal = Gira las casillas para conectar todas las tuberías a la fuente dorada del centro. Las tuberías conectadas se iluminan en turquesa. Cada extremo debe encontrarse con otra tubería; nada puede apuntar fuera del tablero.
pp_help_controls = Toca una casilla para girarla un cuarto de vuelta en el sentido de las agujas del reloj. Los extremos, codos, tramos rectos y derivaciones forman una sola red. Todos los puzles tienen solución. Una ola de luz lo celebra cuando toda la red queda conectada.
pp_help_locks = Activa el modo bloqueo y toca casillas para bloquearlas o desbloquearlas. Un candado impide que una casilla gire. Desactiva el modo bloqueo para seguir girando. Reiniciar puzle recupera la mezcla original y borra tus bloqueos y el número de giros.
pp_help_keys = Con teclado, usa las flechas para elegir una casilla, Espacio o Intro para girarla y L para bloquearla o desbloquearla. Pulsa P o Escape para pausar. El progreso se guarda al salir. Elige un tablero de 5 × 5, 7 × 7 o 9 × 9 en Nueva partida.
