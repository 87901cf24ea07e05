# SPDX-License-Identifier: CC-BY-SA-4.0

nav_mines = Minen
mi_mines_left = Minen
mi_time = Zeit
mi_flag_mode = Flaggenmodus
mi_flag_mode_a11y = Flaggenmodus: Tippen setzt eine Flagge
mi_board_a11y = Minenfeld
mi_choose = Spielfeld wählen
mi_easy = Leicht
mi_medium = Mittel
mi_hard = Schwer
mi_board_detail = { $cols } × { $rows } · { NUMBER($mines) ->
    [one] { $mines } Mine
   *[other] { $mines } Minen
}
mi_swept = GERÄUMT!
mi_boom = BUMM!
mi_try_again = Noch einmal
mi_best_time = Bestzeit
mi_new_best = Neue Bestzeit!
mi_records = Rekorde
mi_record_line = { $won } von { $played } gewonnen
mi_reset_records = Rekorde zurücksetzen
mi_reset_records_title = Rekorde zurücksetzen?
mi_reset_records_message = Damit werden alle Bestzeiten und Spielzähler von Minen endgültig zurückgesetzt.
mi_help_intro = In jedem Feld sind Minen versteckt. Decke jedes Feld auf, unter dem keine liegt, dann ist das Spielfeld geräumt.
mi_help_play = So wird gespielt
mi_help_play_1 = • Tippe auf ein Feld, um es aufzudecken. **Der erste Tipp ist immer sicher** und öffnet eine freie Fläche für den Anfang.
mi_help_play_2 = • Eine Zahl gibt an, wie viele Minen an dieses Feld grenzen, diagonal mitgezählt. Ein leeres Feld deckt alles um sich herum auf.
mi_help_play_3 = • **Halte ein Feld gedrückt**, um eine Flagge auf eine vermutete Mine zu setzen, oder schalte den **Flaggenmodus** ein und tippe. Halte eine Flagge gedrückt, um sie wieder zu entfernen.
mi_help_play_4 = • Tippe auf eine Zahl, die schon alle ihre Flaggen hat, und ihre übrigen Nachbarn werden auf einmal aufgedeckt. Das geht schnell – und geht schief, wenn eine Flagge falsch steht.
mi_help_keys = Tastatur
mi_help_keys_1 = • Die Pfeiltasten bewegen den Zeiger, **Leertaste** oder **Eingabe** decken auf, und **F** setzt oder entfernt eine Flagge.
