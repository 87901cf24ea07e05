# SPDX-License-Identifier: CC-BY-SA-4.0

nav_pipes = Rohre
pp_moves = Drehungen
pp_connected = Verbunden
pp_goal = Verbinde jedes Rohr mit der goldenen Quelle.
pp_solved = Alles verbunden!
pp_lock_mode = Sperrmodus
pp_locked = Gesperrt
pp_unlocked = Nicht gesperrt
pp_north = oben
pp_east = rechts
pp_south = unten
pp_west = links
pp_selection = Zeile { $row }, Spalte { $column }: { $ports }. { $state }.
pp_board_a11y = Rohr-Spielfeld. Mit den Pfeiltasten wählst du ein Feld, Enter dreht es und L sperrt oder entsperrt es.
pp_size = Spielfeldgröße
pp_small = 5 × 5
pp_medium = 7 × 7
pp_large = 9 × 9
pp_start = Rätsel starten
pp_restart = Rätsel neu starten
pp_best = Wenigste Drehungen · diese Größe
pp_help_goal = Drehe die Felder, bis jedes Rohr mit der goldenen Quelle in der Mitte verbunden ist. Verbundene Rohre leuchten türkis. Jedes Rohrende muss auf ein anderes Rohr treffen; nichts darf über den Rand hinauszeigen.
pp_help_controls = Tippe auf ein Feld, um es eine Vierteldrehung im Uhrzeigersinn zu drehen. Endstücke, Bögen, gerade Rohre und Abzweigungen gehören alle zu einem Netz. Jedes Rätsel ist lösbar. Sobald das ganze Netz verbunden ist, läuft eine Lichtwelle darüber.
pp_help_locks = Schalte den Sperrmodus ein und tippe dann auf Felder, um sie zu sperren oder zu entsperren. Ein Vorhängeschloss schützt ein Feld vor dem Drehen. Schalte den Sperrmodus aus, um weiterzudrehen. „Rätsel neu starten“ stellt die ursprüngliche Anordnung wieder her und löscht deine Sperren und Drehungen.
pp_help_keys = Auf der Tastatur wählst du mit den Pfeiltasten ein Feld, drehst es mit Leertaste oder Enter und sperrst oder entsperrst es mit L. Mit P oder Escape pausierst du. Dein Fortschritt wird beim Verlassen gespeichert. Unter „Neues Spiel“ wählst du ein Feld mit 5 × 5, 7 × 7 oder 9 × 9.
