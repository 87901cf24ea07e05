# SPDX-License-Identifier: CC-BY-SA-4.0

nav_charades = Scharade
ch_pick_deck = Such dir ein Kartendeck aus, halte das Handy an die Stirn und lass dir von deinen Freunden Hinweise geben.
ch_deck_meta = { NUMBER($count) ->
    [one] { $count } Karte
   *[other] { $count } Karten
} · Bestwert { $best }
ch_preview_word = Giraffe
ch_card_a11y = Karte: { $word }
ch_back = Zurück
ch_start = Start
ch_correct = Richtig
ch_pass = Weiter
ch_ready_title = Halte es an deine Stirn
ch_ready_tilt = Bildschirm nach außen. Die Runde beginnt, sobald du es ruhig hältst.
ch_ready_buttons = Halte es hoch, damit deine Freunde es sehen, und tippe dann auf Start.
ch_no_motion = Der Bewegungssensor dieses Geräts meldet nichts, deshalb wird diese Runde mit den Tasten gespielt.
ch_get_ready = Mach dich bereit
ch_correct_banner = RICHTIG!
ch_pass_banner = WEITER
ch_tilt_hint = Nach unten kippen für richtig · Nach oben kippen zum Überspringen
ch_time_up = ZEIT IST UM!
ch_out_of_cards = KEINE KARTEN MEHR!
ch_new_best = Neuer Bestwert für dieses Deck!
ch_play_again = Nochmal spielen
ch_decks = Decks
ch_end_round = Runde beenden
ch_round_length = Rundendauer
ch_seconds = { NUMBER($n) ->
    [one] { $n } Sekunde
   *[other] { $n } Sekunden
}
ch_tilt = Durch Kippen antworten
ch_tilt_detail = Kippe das Handy nach unten für richtig und nach hinten zum Überspringen. Ausgeschaltet spielst du mit den Tasten.
ch_tilt_missing = Dieses Gerät hat keinen Bewegungssensor, deshalb werden die Runden mit den Tasten gespielt.
ch_records = Rekorde
ch_rounds_played = Gespielte Runden
ch_reset_records = Rekorde zurücksetzen
ch_reset_records_title = Rekorde zurücksetzen?
ch_reset_records_message = Damit werden alle Bestwerte und Rundenzähler von Scharade endgültig gelöscht.
ch_help_intro = Eine Person hält sich das Handy an die Stirn, Bildschirm nach außen, ohne zu schummeln. Alle anderen geben Hinweise, bis sie das Wort auf dem Bildschirm errät.
ch_help_play = So wird gespielt
ch_help_play_1 = • Such dir ein Deck aus und halte das Handy an die Stirn. Die Runde beginnt, sobald du es ruhig hältst.
ch_help_play_2 = • **Nicke**, um das Handy nach unten zu kippen, wenn du richtig liegst. **Leg den Kopf in den Nacken**, um es nach oben zu kippen und zu überspringen.
ch_help_play_3 = • Wer Hinweise gibt, darf das Wort beschreiben, vorspielen oder summen, aber nicht sagen, buchstabieren oder darauf zeigen.
ch_help_play_4 = • Wenn die Zeit um ist, siehst du, welche Wörter du erraten und welche du übersprungen hast. Ein Deck wiederholt kein Wort, bevor du alle durchgespielt hast.
ch_help_buttons = Ohne Kippen
ch_help_buttons_1 = • Auf einem Gerät ohne Bewegungssensor oder wenn **Durch Kippen antworten** in den Einstellungen aus ist, nutze die Tasten **Richtig** und **Weiter**. Auf der Tastatur drückst du ↓ oder die Eingabetaste für richtig und ↑ zum Überspringen.
