# SPDX-License-Identifier: CC-BY-SA-4.0

nav_2048 = 2048
tf_game_over = Partita finita
tf_keep_going = Continua
tf_won_title = 2048!
tf_easy = Facile
tf_normal = Normale
tf_hard = Difficile
tf_detail_easy = Compaiono solo 2. 3 annullamenti a partita.
tf_detail_normal = Regole classiche. 90% di 2, 10% di 4.
tf_detail_hard = 20% di 4. Due tessere nuove a ogni mossa.
tf_undo = Annulla ({ $n })
tf_undo_a11y = Annulla l’ultima mossa
tf_won_message = Hai creato la tessera 2048. Continui per un punteggio più alto?
tf_help_intro = Unisci tessere uguali su una griglia 4×4 fino alla tessera **2048**.
tf_help_play = Come si gioca
tf_help_play_1 = • **Scorri** in alto, in basso, a sinistra o a destra per spostare tutte le tessere in quella direzione; da tastiera usa le frecce.
tf_help_play_2 = • Quando due tessere con lo **stesso numero** si scontrano, si uniscono in una tessera con la loro **somma**.
tf_help_play_3 = • Dopo ogni mossa compare un nuovo **2** (a volte un **4**) in una casella vuota a caso.
tf_help_goal = Obiettivo
tf_help_goal_1 = Crea una tessera **2048** per vincere. Poi puoi continuare per un punteggio più alto.
tf_help_over_1 = La partita finisce quando la griglia è piena e non ci sono due tessere vicine uguali.
tf_help_tips = Consigli
tf_help_tips_1 = • Scegli un angolo e tieni lì la tessera più grande.
tf_help_tips_2 = • Unisci sempre nella stessa direzione, così le tessere piccole si allineano sotto quella grande.
tf_help_tips_3 = • In Facile puoi **annullare**. Usalo per rimediare a un errore.
