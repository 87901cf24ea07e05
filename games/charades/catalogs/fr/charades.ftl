# SPDX-License-Identifier: CC-BY-SA-4.0

nav_charades = Charades
ch_pick_deck = Choisis un paquet, pose le téléphone sur ton front et laisse tes amis te donner des indices.
ch_deck_meta = { NUMBER($count) ->
    [one] { $count } carte
   *[other] { $count } cartes
} · Record { $best }
ch_preview_word = Girafe
ch_card_a11y = Carte : { $word }
ch_back = Retour
ch_start = Commencer
ch_correct = Trouvé
ch_pass = Passer
ch_ready_title = Pose-le sur ton front
ch_ready_tilt = Écran vers l’extérieur. La manche commence quand tu le tiens immobile.
ch_ready_buttons = Montre-le à tes amis, puis touche Commencer.
ch_no_motion = Le capteur de mouvement de cet appareil ne répond pas : cette manche se joue avec les boutons.
ch_get_ready = Prépare-toi
ch_correct_banner = TROUVÉ !
ch_pass_banner = PASSÉ
ch_tilt_hint = Incline vers le bas si tu trouves · Vers le haut pour passer
ch_time_up = TEMPS ÉCOULÉ !
ch_out_of_cards = PLUS DE CARTES !
ch_new_best = Nouveau record pour ce paquet !
ch_play_again = Rejouer
ch_decks = Paquets
ch_end_round = Terminer la manche
ch_round_length = Durée d’une manche
ch_seconds = { NUMBER($n) ->
    [one] { $n } seconde
   *[other] { $n } secondes
}
ch_tilt = Répondre en inclinant
ch_tilt_detail = Incline le téléphone vers le bas si tu as trouvé et vers l’arrière pour passer. Désactivé, on joue avec les boutons.
ch_tilt_missing = Cet appareil n’a pas de capteur de mouvement : les manches se jouent avec les boutons.
ch_records = Records
ch_rounds_played = Manches jouées
ch_reset_records = Effacer les records
ch_reset_records_title = Effacer les records ?
ch_reset_records_message = Tous les records et compteurs de manches de Charades seront effacés définitivement.
ch_help_intro = Une personne pose le téléphone sur son front, écran vers l’extérieur, sans tricher. Les autres lui donnent des indices jusqu’à ce qu’elle devine le mot affiché.
ch_help_play = Comment jouer
ch_help_play_1 = • Choisis un paquet, puis pose le téléphone sur ton front. La manche commence quand tu le tiens immobile.
ch_help_play_2 = • **Hoche la tête** pour incliner le téléphone vers le bas quand tu as trouvé. **Penche la tête en arrière** pour l’incliner vers le haut et passer.
ch_help_play_3 = • Les autres peuvent décrire, mimer ou fredonner le mot, mais pas le dire, l’épeler ni le montrer du doigt.
ch_help_play_4 = • Quand le temps est écoulé, tu vois les mots trouvés et ceux que tu as passés. Un paquet ne ressort aucun mot tant que tu ne les as pas tous joués.
ch_help_buttons = Sans incliner
ch_help_buttons_1 = • Sur un appareil sans capteur de mouvement, ou si **Répondre en inclinant** est désactivé dans les réglages, utilise les boutons **Trouvé** et **Passer**. Au clavier, appuie sur ↓ ou Entrée si tu as trouvé et sur ↑ pour passer.
