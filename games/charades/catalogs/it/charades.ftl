# SPDX-License-Identifier: CC-BY-SA-4.0

nav_charades = Sciarade
ch_pick_deck = Scegli un mazzo, appoggia il telefono sulla fronte e lascia che i tuoi amici ti diano degli indizi.
ch_deck_meta = { NUMBER($count) ->
    [one] { $count } carta
   *[other] { $count } carte
} · Record { $best }
ch_preview_word = Giraffa
ch_card_a11y = Carta: { $word }
ch_back = Indietro
ch_start = Inizia
ch_correct = Indovinata
ch_pass = Passo
ch_ready_title = Appoggialo sulla fronte
ch_ready_tilt = Schermo verso l’esterno. Il round inizia quando lo tieni fermo.
ch_ready_buttons = Tienilo in alto perché i tuoi amici lo vedano, poi tocca Inizia.
ch_no_motion = Il sensore di movimento di questo dispositivo non risponde, quindi questo round si gioca con i pulsanti.
ch_get_ready = Preparati
ch_correct_banner = INDOVINATA!
ch_pass_banner = PASSO
ch_tilt_hint = Inclina in giù se indovini · In su per passare
ch_time_up = TEMPO SCADUTO!
ch_out_of_cards = CARTE FINITE!
ch_new_best = Nuovo record per questo mazzo!
ch_play_again = Gioca ancora
ch_decks = Mazzi
ch_end_round = Termina il round
ch_round_length = Durata del round
ch_seconds = { NUMBER($n) ->
    [one] { $n } secondo
   *[other] { $n } secondi
}
ch_tilt = Rispondi inclinando
ch_tilt_detail = Inclina il telefono in giù se indovini e all’indietro per passare. Se è disattivato, si gioca con i pulsanti.
ch_tilt_missing = Questo dispositivo non ha un sensore di movimento, quindi i round si giocano con i pulsanti.
ch_records = Record
ch_rounds_played = Round giocati
ch_reset_records = Azzera i record
ch_reset_records_title = Azzerare i record?
ch_reset_records_message = Tutti i record e i conteggi dei round di Sciarade verranno cancellati definitivamente.
ch_help_intro = Un giocatore appoggia il telefono sulla fronte, con lo schermo verso l’esterno, senza sbirciare. Gli altri gli danno indizi finché non indovina la parola sullo schermo.
ch_help_play = Come si gioca
ch_help_play_1 = • Scegli un mazzo, poi appoggia il telefono sulla fronte. Il round inizia quando lo tieni fermo.
ch_help_play_2 = • **Annuisci** per inclinare il telefono in giù quando indovini. **Piega la testa all’indietro** per inclinarlo in su e passare.
ch_help_play_3 = • Chi dà gli indizi può descrivere, mimare o canticchiare la parola, ma non può dirla, compitarla o indicarla.
ch_help_play_4 = • Allo scadere del tempo vedi quali parole hai indovinato e quali hai passato. Un mazzo non ripete nessuna parola finché non le hai giocate tutte.
ch_help_buttons = Senza inclinare
ch_help_buttons_1 = • Su un dispositivo senza sensore di movimento, o con **Rispondi inclinando** disattivato nelle impostazioni, usa i pulsanti **Indovinata** e **Passo**. Con la tastiera, premi ↓ o Invio se indovini e ↑ per passare.
