# SPDX-License-Identifier: CC-BY-SA-4.0

nav_mines = Mines
mi_mines_left = Mines
mi_time = Temps
mi_flag_mode = Mode drapeau
mi_flag_mode_a11y = Mode drapeau : un toucher pose un drapeau
mi_board_a11y = Champ de mines
mi_choose = Choisir un plateau
mi_easy = Facile
mi_medium = Moyen
mi_hard = Difficile
mi_board_detail = { $cols } × { $rows } · { NUMBER($mines) ->
    [one] { $mines } mine
    [many] { $mines } de mines
   *[other] { $mines } mines
}
mi_swept = DÉMINÉ !
mi_boom = BOUM !
mi_try_again = Réessayer
mi_best_time = Meilleur temps
mi_new_best = Nouveau record de temps !
mi_records = Records
mi_record_line = { $won } gagnées sur { $played }
mi_reset_records = Réinitialiser les records
mi_reset_records_title = Réinitialiser les records ?
mi_reset_records_message = Tous les meilleurs temps et compteurs de parties de Mines seront définitivement remis à zéro.
mi_help_intro = Chaque plateau cache des mines. Découvrez toutes les cases qui n'en sont pas, et le plateau est déminé.
mi_help_play = Comment jouer
mi_help_play_1 = • Touchez une case pour la découvrir. **Le premier toucher est toujours sans danger** et ouvre une clairière pour commencer.
mi_help_play_2 = • Un chiffre indique combien de mines touchent cette case, diagonales comprises. Une case vide ouvre tout ce qui l'entoure.
mi_help_play_3 = • **Maintenez une case** pour poser un drapeau là où vous pensez qu'il y a une mine, ou activez le **Mode drapeau** et touchez. Maintenez un drapeau pour le retirer.
mi_help_play_4 = • Touchez un chiffre qui a déjà tous ses drapeaux : le reste de ses voisines s'ouvre d'un coup. C'est rapide, et c'est perdu si un drapeau est faux.
mi_help_keys = Clavier
mi_help_keys_1 = • Les flèches déplacent le curseur, **Espace** ou **Entrée** découvre, et **F** pose ou retire un drapeau.
