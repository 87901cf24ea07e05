# SPDX-License-Identifier: CC-BY-SA-4.0

nav_breakout = Breakout
bk_lives = Leben
bk_level_caption = Level
bk_tap_to_launch = TIPPEN ZUM STARTEN
bk_drag_to_move = ZIEHEN, UM DEN SCHLÄGER ZU BEWEGEN
bk_level_clear = LEVEL { $n } GESCHAFFT!
bk_next_level = Nächstes Level
bk_help_intro = Lass den Ball von deinem Schläger abprallen und zerschlage jeden Stein.
bk_help_play = So wird gespielt
bk_help_play_1 = • **Ziehe** irgendwo auf dem Spielfeld, um den Schläger zu bewegen. Er schwebt über deinem Finger, und ein schneller Wisch nach oben schmettert den Ball kräftiger zurück.
bk_help_play_2 = • Halte den Ball im Spiel. Fällt er unter den Schläger, verlierst du ein Leben.
bk_help_play_3 = • Triff jeden Stein, um das Level abzuschließen und weiterzukommen. Steine, die du schnell hintereinander zerschlägst, vervielfachen deine Punkte.
bk_help_powerups = Extras
bk_help_powerups_1 = Manche Steine lassen beim Zerbrechen Extras fallen. Fang sie mit dem Schläger auf und hol dir kurze Vorteile: einen breiteren Schläger, einen langsameren Ball, einen Feuerball, der glatt durch die Steine fliegt, zusätzliche Bälle oder ein Extraleben.
bk_help_lives = Leben und Spielende
bk_help_lives_1 = Du beginnst mit drei Leben. Verlierst du alle, ist das Spiel vorbei. Wer alle Steine abräumt, kommt ins nächste, schnellere Level, wo manche Steine mehr als einen Treffer brauchen.
