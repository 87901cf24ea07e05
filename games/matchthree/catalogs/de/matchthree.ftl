# SPDX-License-Identifier: CC-BY-SA-4.0

# The levels' names.
mt_classic = Klassisch
mt_corners = Ecken
mt_bridges = Brücken
mt_diamond = Raute
mt_windows = Fenster
mt_mixed = Gemischt

# What a level still needs, listed under the score.
mt_need_points = { NUMBER($n) ->
    [one] 1 Punkt
   *[other] { $n } Punkte
}
mt_need_circles = { NUMBER($n) ->
    [one] 1 roter Kreis
   *[other] { $n } rote Kreise
}
mt_need_layers = { NUMBER($n) ->
    [one] 1 Eisschicht
   *[other] { $n } Eisschichten
}

# The candy themes.
mt_theme_jewels = Juwelenpracht
mt_theme_stones = Meereskiesel

# The screen.
nav_matchthree = Drei gewinnt
mt_moves = Züge übrig
mt_goals = Ziele
mt_goal_score_name = Punkte
mt_goal_collect_name = Rote Kreise
mt_goal_frost_name = Eisschichten
mt_goal_count = { $have } / { $need }
mt_goals_complete = Alle Ziele erreicht!
mt_still_needed = Noch nötig: { $list }
mt_score_not_enough = Punktzahl erreicht! Zum Sieg fehlen noch: { $list }
mt_moves_low = { NUMBER($n) ->
    [one] Letzter Zug!
   *[other] Nur noch { $n } Züge!
}
mt_swap_hint = Tausche Nachbarn, um drei oder mehr zu verbinden
mt_shuffling = Keine Züge möglich. Es wird neu gemischt…
mt_matching = Treffer…
mt_cascade = Kaskade ×{ $n }
mt_hint = Tipp
mt_levels = Level
mt_board_a11y = Spielfeld von Drei gewinnt. Die Pfeiltasten bewegen den Cursor; Eingabe wählt aus oder tauscht; H zeigt einen gültigen Tausch.

# The cards.
mt_retry = Level wiederholen
mt_map_intro = Schließe jedes Level ab, um das nächste freizuschalten.
mt_locked = Gesperrt
mt_reduced = Bewegung reduzieren
mt_theme = Design
mt_win = Level geschafft
mt_complete = Alle Level geschafft
mt_out = Keine Züge mehr
mt_win_detail = Deine Punktzahl ist gespeichert. Weiter, wenn du bereit bist.
mt_complete_detail = Du kannst jedes Level wiederholen, um Punktzahl und Sterne zu verbessern.
mt_retry_detail = Versuch es noch einmal, um die offenen Ziele zu erreichen.
mt_next = Nächstes Level
mt_help_swap = Halte einen Stein gedrückt und ziehe ihn, um einen Tausch vorzuschauen. Probiere verschiedene Nachbarn aus und lass los, um zu tauschen. Zieh zurück auf das Startfeld, um abzubrechen. Du kannst auch zwei Nachbarn antippen. Verbinde drei oder mehr gleiche Formen; Kaskaden erhöhen deine Punktzahl. Tausche ohne Treffer kosten nichts.
mt_help_special_title = Spezialsteine
mt_help_special = Vier in einer Reihe ergeben einen gestreiften Stein, der seine Zeile oder Spalte räumt. Ein T oder L ergibt einen Bombenstein, der ein Feld von 3 × 3 räumt. Fünf in einer Reihe ergeben einen Joker: Tausche ihn mit einem Stein, um alle Steine dieser Farbe zu räumen.
mt_help_combo = Kombiniere zwei Spezialsteine für eine größere Räumung. Zwei Streifen räumen ein Kreuz; eine Bombenkombination räumt drei Zeilen und Spalten. Ein Joker mit einem Spezialstein macht alle Steine dieser Farbe zu Spezialsteinen. Zwei Joker räumen das ganze Brett.
mt_help_goals = Jedes Level zeigt seine Ziele unter der Punktzahl: Erreiche die Zielpunktzahl und sammle in späteren Leveln auch rote Kreise oder brich die Eisschichten unter den Steinen. Du gewinnst nur, wenn jedes Ziel erfüllt ist, bevor dir die Züge ausgehen; eine hohe Punktzahl allein reicht nicht. Doppelte Schichten brauchen zwei Treffer. Löcher teilen das Brett in getrennte Fallbahnen. Beende ein Level mit 10 Zügen übrig für drei Sterne oder mit 5 für zwei. Geschaffte Level kannst du wiederholen.
mt_help_keys = Mit den Pfeiltasten und Enter wählst und tauschst du. H zeigt einen möglichen Tausch; Enter spielt ihn. Die Pause öffnet Einstellungen, Regeln und Neustart. Töne, Vibration und reduzierte Bewegung lassen sich einstellen. Brett und Fortschritt werden automatisch gespeichert.
