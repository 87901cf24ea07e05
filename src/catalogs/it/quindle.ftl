# SPDX-License-Identifier: CC-BY-SA-4.0

app_title = { $title }
settings_sound = Suoni e vibrazione
settings_sound_footer = Gli interruttori Suoni e Vibrazione di ogni gioco partono da queste impostazioni la prima volta che si apre. Cambiali nel menu di pausa di quel gioco per regolarlo a parte.
settings_records = Record
settings_reset_records = Azzera tutti i record
settings_reset_records_caption = Punteggi migliori, tempi migliori e partite vinte, in ogni gioco.
settings_reset_records_confirm = I punteggi migliori, i tempi migliori e le partite vinte di ogni gioco tornano a zero. Sono salvati solo su questo dispositivo e non possono essere ripristinati.
permission_ohos_permission_ACCELEROMETER = Sciarade legge l'inclinazione del telefono per contare un cenno del capo.
settings_general = Generali
home_player_count = Giocatori: { $n }
