# SPDX-License-Identifier: CC-BY-SA-4.0

nav_charades = Charadas
ch_pick_deck = Elige una baraja, ponte el móvil en la frente y deja que tus amigos te den pistas.
ch_deck_meta = { NUMBER($count) ->
    [one] { $count } carta
   *[other] { $count } cartas
} · Récord { $best }
ch_preview_word = Jirafa
ch_card_a11y = Carta: { $word }
ch_back = Atrás
ch_start = Empezar
ch_correct = Acierto
ch_pass = Paso
ch_ready_title = Ponlo en tu frente
ch_ready_tilt = Con la pantalla hacia fuera. La ronda empieza cuando lo mantengas quieto.
ch_ready_buttons = Sostenlo para que lo vean tus amigos y luego toca Empezar.
ch_no_motion = El sensor de movimiento de este dispositivo no responde, así que esta ronda se juega con los botones.
ch_get_ready = Prepárate
ch_correct_banner = ¡ACIERTO!
ch_pass_banner = PASO
ch_tilt_hint = Inclina hacia abajo si aciertas · Hacia arriba para pasar
ch_time_up = ¡SE ACABÓ EL TIEMPO!
ch_out_of_cards = ¡NO QUEDAN CARTAS!
ch_new_best = ¡Nuevo récord en esta baraja!
ch_play_again = Jugar otra vez
ch_decks = Barajas
ch_end_round = Terminar ronda
ch_round_length = Duración de la ronda
ch_seconds = { NUMBER($n) ->
    [one] { $n } segundo
   *[other] { $n } segundos
}
ch_tilt = Responder inclinando
ch_tilt_detail = Inclina el móvil hacia abajo si aciertas y hacia atrás para pasar. Si lo desactivas, se juega con los botones.
ch_tilt_missing = Este dispositivo no tiene sensor de movimiento, así que las rondas se juegan con los botones.
ch_records = Récords
ch_rounds_played = Rondas jugadas
ch_reset_records = Borrar récords
ch_reset_records_title = ¿Borrar los récords?
ch_reset_records_message = Se borrarán para siempre todos los récords y rondas jugadas de Charadas.
ch_help_intro = Una persona se pone el móvil en la frente, con la pantalla hacia fuera y sin mirar. Los demás le dan pistas hasta que adivine la palabra de la pantalla.
ch_help_play = Cómo se juega
ch_help_play_1 = • Elige una baraja y ponte el móvil en la frente. La ronda empieza cuando lo mantengas quieto.
ch_help_play_2 = • **Asiente** para inclinar el móvil hacia abajo cuando aciertes. **Echa la cabeza hacia atrás** para inclinarlo hacia arriba y pasar.
ch_help_play_3 = • Quienes dan pistas pueden describir, imitar o tararear la palabra, pero no decirla, deletrearla ni señalarla.
ch_help_play_4 = • Cuando se acabe el tiempo, verás qué palabras acertaste y cuáles pasaste. Una baraja no repite ninguna palabra hasta que las hayas jugado todas.
ch_help_buttons = Sin inclinar
ch_help_buttons_1 = • En un dispositivo sin sensor de movimiento, o con **Responder inclinando** desactivado en Ajustes, usa los botones **Acierto** y **Paso**. Con teclado, pulsa ↓ o Intro si aciertas y ↑ para pasar.
