# SPDX-License-Identifier: CC-BY-SA-4.0

nav_blockblast = Block Blast
bb_board_a11y = Plateau et réserve de pièces de Block Blast
bb_no_moves = Aucune pièce de la réserve ne tient sur le plateau.
bb_choose_difficulty = Choisir la difficulté
bb_easy = Facile
bb_normal = Normal
bb_hard = Difficile
bb_detail_easy = Chaque série de trois pièces peut être posée.
bb_detail_normal = Les pièces tiennent presque toujours. Un défi équilibré.
bb_detail_hard = Pièces au hasard. Le plateau peut manquer de place.
bb_msg_perfect = PLATEAU VIDÉ !
bb_msg_flawless = SANS FAUTE !
bb_msg_unbelievable = INCROYABLE !
bb_msg_legendary = LÉGENDAIRE !
bb_msg_unstoppable = INARRÊTABLE !
bb_msg_amazing = Épatant !
bb_msg_incredible = Incroyable !
bb_msg_spectacular = Spectaculaire !
bb_msg_awesome = Génial !
bb_msg_excellent = Excellent !
bb_msg_fantastic = Fantastique !
bb_msg_great = Super !
bb_msg_smooth = Tout en douceur !
bb_msg_slick = Habile !
bb_msg_nice = Joli !
bb_msg_good = Bien !
bb_msg_sweet = Chouette !
bb_combo = Combo ×{ $n }
bb_lines = { NUMBER($n) ->
    [one] { $n } ligne
   *[other] { $n } lignes
}
bb_help_intro = Placez les pièces de la réserve sur le plateau de 8×8. Remplissez une rangée ou une colonne entière pour la faire disparaître et marquer des points.
bb_help_play = Comment jouer
bb_help_play_1 = • **Faites glisser** une pièce de la réserve sur le plateau. Les pièces ne tournent jamais et une ombre montre où elle se posera.
bb_help_play_2 = • Au clavier, appuyez sur **1**, **2** ou **3** pour prendre une pièce, déplacez-la avec les **flèches** et appuyez de nouveau sur le même chiffre pour la poser. **Retour arrière** la remet dans la réserve.
bb_help_play_3 = • Quand les trois pièces sont posées, trois nouvelles arrivent.
bb_help_score = Points
bb_help_score_1 = • Chaque bloc posé rapporte des points, et chaque rangée ou colonne effacée en rapporte bien plus. Effacer plusieurs lignes d'un coup rapporte le plus.
bb_help_score_2 = • Effacez des lignes à des coups rapprochés pour enchaîner un **combo** : il multiplie vos points jusqu'à ×4. Trois coups de suite sans effacer de ligne y mettent fin.
bb_help_score_3 = • Videz tout le plateau pour un bonus de **5 000 points**.
bb_help_difficulty = Difficulté
bb_help_difficulty_1 = En **Facile**, chaque série de trois pièces peut être posée ; en **Normal**, elles tiennent presque toujours ; en **Difficile**, elles sont tirées au hasard.
bb_help_over_1 = La partie se termine quand aucune des pièces restant dans la réserve ne tient sur le plateau.
