# SPDX-License-Identifier: CC-BY-SA-4.0

nav_sirtet = Sirtet
st_level = Level
st_lines = Reihen
st_next = Nächster
st_next_a11y = Nächster Stein
st_clear_single = EINFACH
st_clear_double = DOPPELT
st_clear_triple = DREIFACH
st_clear_sirtet = SIRTET!
st_game_over = Spiel vorbei
st_help_intro = Staple die fallenden Steine und räume volle Reihen ab, bevor der Schacht vollläuft.
st_help_play = So wird gespielt
st_help_play_1 = • **Zieh nach links oder rechts**, um den fallenden Stein zu bewegen; mit der Tastatur geht das mit den Pfeiltasten.
st_help_play_2 = • **Tippe**, um den Stein zu drehen.
st_help_play_3 = • **Zieh nach unten**, damit der Stein schneller fällt.
st_help_lines = Reihen abräumen
st_help_lines_1 = • Fülle eine waagerechte Reihe ganz aus, um sie abzuräumen.
st_help_lines_2 = • Wer **mehrere Reihen auf einmal** abräumt, bekommt extra Punkte. Vier auf einmal bringen am meisten.
st_help_levels = Level und Tempo
st_help_levels_1 = Je mehr Reihen du abräumst, desto schneller wird das Spiel. In höheren Levels fallen die Steine schneller.
st_help_over_1 = Das Spiel endet, wenn ein neuer Stein nicht mehr in den Schacht passt.
