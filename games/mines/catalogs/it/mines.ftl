# SPDX-License-Identifier: CC-BY-SA-4.0

nav_mines = Mine
mi_mines_left = Mine
mi_time = Tempo
mi_flag_mode = Modalità bandierina
mi_flag_mode_a11y = Modalità bandierina: un tocco pianta una bandierina
mi_board_a11y = Campo minato
mi_choose = Scegli un campo
mi_easy = Facile
mi_medium = Medio
mi_hard = Difficile
mi_board_detail = { $cols } × { $rows } · { NUMBER($mines) ->
    [one] { $mines } mina
    [many] { $mines } di mine
   *[other] { $mines } mine
}
mi_swept = BONIFICATO!
mi_boom = BUM!
mi_try_again = Riprova
mi_best_time = Miglior tempo
mi_new_best = Nuovo miglior tempo!
mi_records = Record
mi_record_line = { $won } vinte su { $played }
mi_reset_records = Azzera record
mi_reset_records_title = Azzerare i record?
mi_reset_records_message = Tutti i migliori tempi e i conteggi delle partite di Mine verranno azzerati definitivamente.
mi_help_intro = Ogni campo nasconde delle mine. Scopri tutte le caselle che non lo sono e il campo è bonificato.
mi_help_play = Come si gioca
mi_help_play_1 = • Tocca una casella per scoprirla. **Il primo tocco è sempre sicuro** e apre una radura da cui partire.
mi_help_play_2 = • Un numero indica quante mine toccano quella casella, diagonali comprese. Una casella vuota apre tutto ciò che la circonda.
mi_help_play_3 = • **Tieni premuta una casella** per piantare una bandierina dove pensi ci sia una mina, oppure attiva la **Modalità bandierina** e tocca. Tieni premuta una bandierina per toglierla.
mi_help_play_4 = • Tocca un numero che ha già tutte le sue bandierine e le altre caselle vicine si aprono in un colpo. È rapido, ed è fatale se una bandierina è sbagliata.
mi_help_keys = Tastiera
mi_help_keys_1 = • Le frecce spostano il cursore, **Spazio** o **Invio** scoprono e **F** pianta o toglie una bandierina.
