# SPDX-License-Identifier: CC-BY-SA-4.0

nav_2048 = 2048
tf_game_over = Spiel vorbei
tf_keep_going = Weiterspielen
tf_won_title = 2048!
tf_easy = Leicht
tf_normal = Normal
tf_hard = Schwer
tf_detail_easy = Nur 2er erscheinen. 3 Rückgängig pro Spiel.
tf_detail_normal = Klassische Regeln. 90 % Zweier, 10 % Vierer.
tf_detail_hard = 20 % Vierer. Zwei neue Kacheln pro Zug.
tf_undo = Rückgängig ({ $n })
tf_undo_a11y = Letzten Zug rückgängig machen
tf_won_message = Du hast die 2048-Kachel geschafft. Weiterspielen für mehr Punkte?
tf_help_intro = Kombiniere gleiche Kacheln auf einem 4×4-Feld, bis die **2048**-Kachel entsteht.
tf_help_play = So wird gespielt
tf_help_play_1 = • **Wische** nach oben, unten, links oder rechts, um alle Kacheln in diese Richtung zu schieben; auf der Tastatur mit den Pfeiltasten.
tf_help_play_2 = • Stoßen zwei Kacheln mit der **gleichen Zahl** zusammen, verschmelzen sie zu einer Kachel mit ihrer **Summe**.
tf_help_play_3 = • Nach jedem Zug erscheint eine neue **2** (manchmal eine **4**) auf einem zufälligen freien Feld.
tf_help_goal = Ziel
tf_help_goal_1 = Bilde eine **2048**-Kachel, um zu gewinnen. Danach kannst du für eine höhere Punktzahl weiterspielen.
tf_help_over_1 = Das Spiel endet, wenn das Feld voll ist und keine zwei benachbarten Kacheln gleich sind.
tf_help_tips = Tipps
tf_help_tips_1 = • Wähle eine Ecke und lass deine größte Kachel dort stehen.
tf_help_tips_2 = • Verschmelze immer in dieselbe Richtung, damit sich kleinere Kacheln unter der großen aufreihen.
tf_help_tips_3 = • Auf Leicht kannst du Züge **rückgängig** machen. Nutze das, um einen Fehler zu beheben.
