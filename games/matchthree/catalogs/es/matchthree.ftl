# SPDX-License-Identifier: CC-BY-SA-4.0

# The levels' names.
mt_classic = Clásico
mt_corners = Esquinas
mt_bridges = Puentes
mt_diamond = Diamante
mt_windows = Ventanas
mt_mixed = Mixto

# What a level still needs, listed under the score.
mt_need_points = { NUMBER($n) ->
    [one] 1 punto
   *[other] { $n } puntos
}
mt_need_circles = { NUMBER($n) ->
    [one] 1 círculo rojo
   *[other] { $n } círculos rojos
}
mt_need_layers = { NUMBER($n) ->
    [one] 1 capa de hielo
   *[other] { $n } capas de hielo
}

# The candy themes.
mt_theme_jewels = Lluvia de joyas
mt_theme_stones = Piedras marinas

# The screen.
nav_matchthree = Tres en línea
mt_moves = Movimientos
mt_goals = Objetivos
mt_goal_score_name = Puntos
mt_goal_collect_name = Círculos rojos
mt_goal_frost_name = Capas de hielo
mt_goal_count = { $have } / { $need }
mt_goals_complete = ¡Todos los objetivos cumplidos!
mt_still_needed = Falta: { $list }
mt_score_not_enough = ¡Puntuación alcanzada! Para ganar aún falta: { $list }
mt_moves_low = { NUMBER($n) ->
    [one] ¡Último movimiento!
   *[other] ¡Solo quedan { $n } movimientos!
}
mt_swap_hint = Intercambia vecinas para juntar tres o más
mt_shuffling = No hay movimientos. Mezclando…
mt_matching = Combinando…
mt_cascade = Cascada ×{ $n }
mt_hint = Pista
mt_levels = Niveles
mt_board_a11y = Tablero de Tres en línea. Las flechas mueven el cursor; Intro selecciona o intercambia; H muestra un intercambio válido.

# The cards.
mt_retry = Repetir nivel
mt_map_intro = Completa cada nivel para desbloquear el siguiente.
mt_locked = Bloqueado
mt_reduced = Reducir movimiento
mt_theme = Tema
mt_win = Nivel completado
mt_complete = Todos los niveles completados
mt_out = Sin movimientos
mt_win_detail = Tu puntuación está guardada. Sigue cuando quieras.
mt_complete_detail = Puedes repetir cualquier nivel para mejorar tu puntuación y tus estrellas.
mt_retry_detail = Inténtalo de nuevo para cumplir los objetivos que faltan.
mt_next = Siguiente nivel
mt_help_swap = Mantén pulsada una gema y arrástrala para ver el intercambio. Prueba con distintas vecinas y suelta para confirmar. Vuelve a la casilla de inicio para cancelar. También puedes tocar dos vecinas. Junta tres o más de la misma forma; las cascadas aumentan tu puntuación. Los intercambios sin combinación no cuestan nada.
mt_help_special_title = Piezas especiales
mt_help_special = Junta cuatro para crear una pieza rayada que despeja su fila o columna. Una T o una L crea una pieza explosiva que despeja un área de 3 × 3. Junta cinco en línea para obtener un comodín: intercámbialo con cualquier pieza para despejar ese color.
mt_help_combo = Combina dos especiales para despejar más. Dos rayadas despejan una cruz; una combinación explosiva despeja tres filas y tres columnas. Un comodín con una especial convierte todas las piezas de ese color en especiales. Dos comodines despejan todo el tablero.
mt_help_goals = Cada nivel muestra sus objetivos bajo la puntuación: alcanza la puntuación objetivo y, en niveles posteriores, recoge también círculos rojos o rompe las capas de hielo bajo las piezas. Solo ganas si cumples todos los objetivos antes de quedarte sin movimientos; una puntuación alta no basta. Las capas dobles necesitan dos golpes. Los huecos dividen el tablero en carriles de caída separados. Termina con 10 movimientos para tres estrellas o con 5 para dos. Puedes repetir los niveles completados.
mt_help_keys = Usa las flechas y Intro para elegir e intercambiar. H resalta un intercambio válido; Intro lo juega. La pausa abre los ajustes, las reglas y la repetición. Puedes ajustar los sonidos, la vibración y el movimiento reducido. Tu tablero y tu progreso se guardan solos.
