# SPDX-License-Identifier: CC-BY-SA-4.0

nav_breakout = Breakout
bk_lives = Vite
bk_level_caption = Livello
bk_tap_to_launch = TOCCA PER LANCIARE
bk_drag_to_move = TRASCINA PER MUOVERE LA RACCHETTA
bk_level_clear = LIVELLO { $n } COMPLETATO!
bk_next_level = Livello successivo
bk_help_intro = Fai rimbalzare la palla sulla racchetta per rompere tutti i mattoncini.
bk_help_play = Come si gioca
bk_help_play_1 = • **Trascina** in un punto qualsiasi dell’area di gioco per muovere la racchetta. Resta sopra il tuo dito, e un rapido colpo verso l’alto rilancia la palla con più forza.
bk_help_play_2 = • Tieni la palla in gioco. Se cade sotto la racchetta, perdi una vita.
bk_help_play_3 = • Colpisci tutti i mattoncini per completare il livello e andare avanti. I mattoncini rotti uno dopo l’altro in fretta moltiplicano il punteggio.
bk_help_powerups = Potenziamenti
bk_help_powerups_1 = Alcuni mattoncini, quando si rompono, lasciano cadere un potenziamento. Prendilo con la racchetta per un vantaggio di breve durata: una racchetta più larga, una palla più lenta, una palla infuocata che passa dritta attraverso i mattoncini, palle in più o una vita in più.
bk_help_lives = Vite e fine partita
bk_help_lives_1 = Parti con tre vite. Se le perdi tutte, la partita finisce. Rompendo tutti i mattoncini passi al livello successivo, più veloce, dove alcuni mattoncini vanno colpiti più di una volta.
