# SPDX-License-Identifier: CC-BY-SA-4.0

app_title = { $title }
settings_sound = Sonido y vibración
settings_sound_footer = Los interruptores de Sonidos y Vibración de cada juego empiezan con estos valores la primera vez que se abre. Cámbialos en el menú de pausa de ese juego para ajustarlo por separado.
settings_records = Récords
settings_reset_records = Restablecer todos los récords
settings_reset_records_caption = Mejores puntuaciones, mejores tiempos y partidas ganadas, en todos los juegos.
settings_reset_records_confirm = Las mejores puntuaciones, los mejores tiempos y las partidas ganadas de todos los juegos vuelven a cero. Solo se guardan en este dispositivo y no se pueden recuperar.
permission_ohos_permission_ACCELEROMETER = Charadas lee la inclinación del teléfono para contar un asentimiento.
settings_general = General
home_player_count = Jugadores: { $n }
