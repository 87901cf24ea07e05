# SPDX-License-Identifier: CC-BY-SA-4.0

# The levels' names.
mt_classic = Classico
mt_corners = Angoli
mt_bridges = Ponti
mt_diamond = Diamante
mt_windows = Finestre
mt_mixed = Misto

# What a level still needs, listed under the score.
mt_need_points = { NUMBER($n) ->
    [one] 1 punto
   *[other] { $n } punti
}
mt_need_circles = { NUMBER($n) ->
    [one] 1 cerchio rosso
   *[other] { $n } cerchi rossi
}
mt_need_layers = { NUMBER($n) ->
    [one] 1 strato di ghiaccio
   *[other] { $n } strati di ghiaccio
}

# The candy themes.
mt_theme_jewels = Pioggia di gemme
mt_theme_stones = Pietre di mare

# The screen.
nav_matchthree = Tre in fila
mt_moves = Mosse rimaste
mt_goals = Obiettivi
mt_goal_score_name = Punti
mt_goal_collect_name = Cerchi rossi
mt_goal_frost_name = Strati di ghiaccio
mt_goal_count = { $have } / { $need }
mt_goals_complete = Tutti gli obiettivi completati!
mt_still_needed = Mancano: { $list }
mt_score_not_enough = Punteggio raggiunto! Per vincere mancano: { $list }
mt_moves_low = { NUMBER($n) ->
    [one] Ultima mossa!
   *[other] Solo { $n } mosse rimaste!
}
mt_swap_hint = Scambia due vicini per allinearne tre o più
mt_shuffling = Nessuna mossa possibile. Rimescolo…
mt_matching = Combinazione…
mt_cascade = Cascata ×{ $n }
mt_hint = Suggerimento
mt_levels = Livelli
mt_board_a11y = Tabellone di Tre in fila. Le frecce spostano il cursore; Invio seleziona o scambia; H mostra uno scambio valido.

# The cards.
mt_retry = Rigioca il livello
mt_map_intro = Completa ogni livello per sbloccare il successivo.
mt_locked = Bloccato
mt_reduced = Riduci movimento
mt_theme = Tema
mt_win = Livello completato
mt_complete = Tutti i livelli completati
mt_out = Mosse esaurite
mt_win_detail = Il tuo punteggio è salvato. Continua quando vuoi.
mt_complete_detail = Puoi rigiocare qualsiasi livello per migliorare punteggio e stelle.
mt_retry_detail = Riprova per completare gli obiettivi rimasti.
mt_next = Livello successivo
mt_help_swap = Tieni premuta una gemma e trascinala per vedere lo scambio. Prova vicini diversi, poi rilascia per confermare. Torna alla casella di partenza per annullare. Puoi anche toccare due vicini. Allinea tre o più forme uguali; le cascate aumentano il punteggio. Gli scambi senza combinazione non costano nulla.
mt_help_special_title = Pezzi speciali
mt_help_special = Allineane quattro per un pezzo a strisce che svuota la sua riga o colonna. Una T o una L crea un pezzo esplosivo che svuota un'area 3 × 3. Allineane cinque per un jolly: scambialo con un pezzo per eliminare quel colore.
mt_help_combo = Combina due speciali per un effetto più grande. Due a strisce svuotano una croce; una combinazione esplosiva svuota tre righe e tre colonne. Un jolly con uno speciale trasforma tutti i pezzi di quel colore in speciali. Due jolly svuotano tutto il tabellone.
mt_help_goals = Ogni livello elenca i suoi obiettivi sotto il punteggio: raggiungi il punteggio richiesto e, nei livelli successivi, raccogli anche i cerchi rossi o rompi gli strati di ghiaccio sotto i pezzi. Vinci solo se completi ogni obiettivo prima di finire le mosse; un punteggio alto da solo non basta. Gli strati doppi richiedono due colpi. I buchi dividono il tabellone in corsie di caduta separate. Finisci con 10 mosse per tre stelle, o 5 per due. I livelli completati si possono rigiocare.
mt_help_keys = Usa le frecce e Invio per scegliere e scambiare. H evidenzia uno scambio valido; Invio lo gioca. La pausa apre impostazioni, regole e ripetizione. Suoni, vibrazioni e movimento ridotto sono regolabili. Tabellone e progressi si salvano da soli.
