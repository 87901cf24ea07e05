# SPDX-License-Identifier: CC-BY-SA-4.0

nav_flipside = Flipside
fs_black = Schwarz
fs_white = Weiß
fs_black_turn = Schwarz ist am Zug
fs_white_turn = Weiß ist am Zug
fs_thinking = Weiß denkt nach …
fs_passed = Die andere Seite kann nicht ziehen und setzt aus. { $turn }
fs_black_wins = Schwarz gewinnt!
fs_white_wins = Weiß gewinnt!
fs_draw = Unentschieden!
fs_final_score = Schwarz { $black } · Weiß { $white }
fs_board_hint = Punkte zeigen mögliche Züge. Der goldene Punkt zeigt den letzten Zug.
fs_board_a11y = Flipside-Brett. Wähle mit den Pfeiltasten ein Feld und setze mit der Eingabetaste einen Stein.
fs_mode = Gegner
fs_solo = Computer
fs_start = Spiel starten
fs_help_rules = Schwarz beginnt. Setze einen Stein auf ein markiertes Feld, sodass gegnerische Steine in einer Linie zwischen ihm und einem deiner Steine eingeschlossen sind. Jeder eingeschlossene Stein wechselt zu deiner Farbe – waagerecht, senkrecht oder diagonal.
fs_help_pass = Hast du keinen gültigen Zug, setzt du automatisch aus. Kann keine Seite mehr ziehen, endet das Spiel – auch wenn noch Felder frei sind. Wer mehr Steine hat, gewinnt.
fs_help_solo = Spiele mit Schwarz gegen den Computer oder wähle unter „Neues Spiel“ zwei Spieler, um das Brett zu teilen. „Leicht“ zieht zufällig, „Mittel“ und „Schwer“ denken voraus. Ecken lassen sich nicht umdrehen: Sichere sie dir!
fs_help_keys = Tippe auf ein markiertes Feld, um zu ziehen. Mit der Tastatur bewegst du den goldenen Rahmen mit den Pfeiltasten und setzt mit Leertaste oder Eingabetaste einen Stein. P oder Escape pausiert. Das Spiel wird beim Verlassen gespeichert; die Pause hält auch den Computer und die Animationen an.
fs_selection = { $column }{ $row }: { $state }
fs_legal = Gültiger Zug
fs_empty = Leer
