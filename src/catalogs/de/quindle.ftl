# SPDX-License-Identifier: CC-BY-SA-4.0

app_title = { $title }
settings_sound = Ton & Haptik
settings_sound_footer = Die eigenen Schalter für Töne und Vibration eines Spiels starten beim ersten Öffnen mit diesen Werten. Ändere sie im Pausenmenü des Spiels, um es abweichend einzustellen.
settings_records = Rekorde
settings_reset_records = Alle Rekorde zurücksetzen
settings_reset_records_caption = Bestwerte, Bestzeiten und gewonnene Spiele, in jedem Spiel.
settings_reset_records_confirm = Die Bestwerte, Bestzeiten und gewonnenen Spiele aller Spiele werden auf null gesetzt. Sie sind nur auf diesem Gerät gespeichert und lassen sich nicht wiederherstellen.
permission_ohos_permission_ACCELEROMETER = Scharade liest die Neigung des Telefons, um ein Nicken zu werten.
settings_general = Allgemein
home_player_count = Spieler: { $n }
