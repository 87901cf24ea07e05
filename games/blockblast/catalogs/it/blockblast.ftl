# SPDX-License-Identifier: CC-BY-SA-4.0

nav_blockblast = Block Blast
bb_board_a11y = Griglia e vassoio dei pezzi di Block Blast
bb_no_moves = Nessun pezzo del vassoio entra nella griglia.
bb_choose_difficulty = Scegli la difficoltà
bb_easy = Facile
bb_normal = Normale
bb_hard = Difficile
bb_detail_easy = Ogni serie di tre pezzi si può piazzare.
bb_detail_normal = I pezzi di solito entrano. Una sfida equilibrata.
bb_detail_hard = Pezzi a caso. La griglia può finire lo spazio.
bb_msg_perfect = GRIGLIA PULITA!
bb_msg_flawless = IMPECCABILE!
bb_msg_unbelievable = INCREDIBILE!
bb_msg_legendary = LEGGENDARIO!
bb_msg_unstoppable = INARRESTABILE!
bb_msg_amazing = Stupendo!
bb_msg_incredible = Pazzesco!
bb_msg_spectacular = Spettacolare!
bb_msg_awesome = Grandioso!
bb_msg_excellent = Eccellente!
bb_msg_fantastic = Fantastico!
bb_msg_great = Ottimo!
bb_msg_smooth = Liscio!
bb_msg_slick = Che abilità!
bb_msg_nice = Bello!
bb_msg_good = Bene!
bb_msg_sweet = Dolce!
bb_combo = Combo ×{ $n }
bb_lines = { NUMBER($n) ->
    [one] { $n } linea
   *[other] { $n } linee
}
bb_help_intro = Incastra i pezzi del vassoio nella griglia 8×8. Riempi un'intera riga o colonna per eliminarla e fare punti.
bb_help_play = Come si gioca
bb_help_play_1 = • **Trascina** un pezzo dal vassoio alla griglia. I pezzi non ruotano mai e un'ombra mostra dove finirà.
bb_help_play_2 = • Con la tastiera premi **1**, **2** o **3** per prendere un pezzo, spostalo con le **frecce** e premi di nuovo lo stesso numero per piazzarlo. **Backspace** lo rimette nel vassoio.
bb_help_play_3 = • Quando tutti e tre i pezzi sono sulla griglia, ne arrivano tre nuovi.
bb_help_score = Punteggio
bb_help_score_1 = • Ogni blocco piazzato vale punti, e ogni riga o colonna eliminata ne vale molti di più. Eliminare più linee insieme rende più di tutto.
bb_help_score_2 = • Elimina linee in mosse ravvicinate per creare una **combo**: moltiplica i punti fino a ×4. Tre mosse di fila senza eliminare nulla la chiudono.
bb_help_score_3 = • Svuota tutta la griglia per un bonus di **5000 punti**.
bb_help_difficulty = Difficoltà
bb_help_difficulty_1 = In **Facile** ogni serie di tre pezzi si può piazzare, in **Normale** di solito entrano e in **Difficile** vengono distribuiti a caso.
bb_help_over_1 = La partita finisce quando nessuno dei pezzi rimasti nel vassoio entra nella griglia.
