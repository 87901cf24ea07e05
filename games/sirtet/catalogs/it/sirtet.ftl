# SPDX-License-Identifier: CC-BY-SA-4.0

nav_sirtet = Sirtet
st_level = Livello
st_lines = Righe
st_next = Prossimo
st_next_a11y = Pezzo successivo
st_clear_single = SINGOLA
st_clear_double = DOPPIA
st_clear_triple = TRIPLA
st_clear_sirtet = SIRTET!
st_game_over = Partita finita
st_help_intro = Impila i pezzi che cadono e completa le righe per eliminarle prima che il pozzo si riempia.
st_help_play = Come si gioca
st_help_play_1 = • **Trascina a sinistra o a destra** per spostare il pezzo che cade; con la tastiera usa i tasti freccia.
st_help_play_2 = • **Tocca** per ruotare il pezzo.
st_help_play_3 = • **Trascina verso il basso** per far scendere il pezzo più in fretta.
st_help_lines = Eliminare le righe
st_help_lines_1 = • Completa una riga orizzontale per eliminarla.
st_help_lines_2 = • Eliminare **più righe insieme** vale punti extra. Quattro in un colpo sono il premio più grande.
st_help_levels = Livelli e velocità
st_help_levels_1 = Il gioco accelera man mano che elimini righe. Ai livelli più alti i pezzi cadono più velocemente.
st_help_over_1 = La partita finisce quando un nuovo pezzo non riesce più a entrare nel pozzo.
