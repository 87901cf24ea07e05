# SPDX-License-Identifier: CC-BY-SA-4.0

nav_pool = Billard
arena_pool_rules = Spieler 1 spielt die Vollen (1–7), der andere Platz die Halben (9–15). Versenke alle sieben eigenen Kugeln und danach die schwarze 8, um zu gewinnen. Versenkst du eine eigene Kugel, bist du noch einmal dran, sonst wechselt der Stoß. Wer die Schwarze versenkt, bevor die eigenen sieben gefallen sind, oder zusammen mit der weißen Kugel, verliert das Spiel. Eine versenkte weiße Kugel kommt für den nächsten Spieler zurück auf den Tisch.
arena_pool_controls = Zieh von der weißen Kugel nach hinten, um zu zielen, und lass los, um zu stoßen. Je länger du ziehst, desto kräftiger der Stoß. Die Hilfslinie zeigt die Richtung. Mit Finger, Maus oder Touchpad. Über Pause kannst du die Spieler wechseln oder neu starten.
arena_rolling = Kugeln rollen …
arena_pool_solids = Volle · 1–7
arena_pool_stripes = Halbe · 9–15
