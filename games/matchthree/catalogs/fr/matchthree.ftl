# SPDX-License-Identifier: CC-BY-SA-4.0

# The levels' names.
mt_classic = Classique
mt_corners = Coins
mt_bridges = Ponts
mt_diamond = Losange
mt_windows = Fenêtres
mt_mixed = Mélange

# What a level still needs, listed under the score.
mt_need_points = { NUMBER($n) ->
    [one] { $n } point
   *[other] { $n } points
}
mt_need_circles = { NUMBER($n) ->
    [one] { $n } cercle rouge
   *[other] { $n } cercles rouges
}
mt_need_layers = { NUMBER($n) ->
    [one] { $n } couche de glace
   *[other] { $n } couches de glace
}

# The candy themes.
mt_theme_jewels = Pluie de joyaux
mt_theme_stones = Galets marins

# The screen.
nav_matchthree = Trois à la suite
mt_moves = Coups restants
mt_goals = Objectifs
mt_goal_score_name = Points
mt_goal_collect_name = Cercles rouges
mt_goal_frost_name = Couches de glace
mt_goal_count = { $have } / { $need }
mt_goals_complete = Tous les objectifs sont atteints !
mt_still_needed = Il reste : { $list }
mt_score_not_enough = Score atteint ! Pour gagner, il reste : { $list }
mt_moves_low = { NUMBER($n) ->
    [one] Dernier coup !
   *[other] Plus que { $n } coups !
}
mt_swap_hint = Échangez deux voisins pour en aligner trois ou plus
mt_shuffling = Aucun coup possible. Nouveau mélange…
mt_matching = Alignement…
mt_cascade = Cascade ×{ $n }
mt_hint = Indice
mt_levels = Niveaux
mt_board_a11y = Plateau de Trois à la suite. Les flèches déplacent le curseur ; Entrée sélectionne ou échange ; H montre un échange possible.

# The cards.
mt_retry = Rejouer le niveau
mt_map_intro = Terminez chaque niveau pour débloquer le suivant.
mt_locked = Verrouillé
mt_reduced = Réduire les animations
mt_theme = Thème
mt_win = Niveau terminé
mt_complete = Tous les niveaux sont terminés
mt_out = Plus de coups
mt_win_detail = Votre score est enregistré. Continuez quand vous voulez.
mt_complete_detail = Vous pouvez rejouer n’importe quel niveau pour améliorer votre score et vos étoiles.
mt_retry_detail = Réessayez pour remplir les objectifs restants.
mt_next = Niveau suivant
mt_help_swap = Maintenez une gemme et faites-la glisser pour prévisualiser un échange. Essayez plusieurs voisins, puis relâchez pour valider. Revenez sur la case de départ pour annuler. Vous pouvez aussi toucher deux voisins. Alignez trois formes identiques ou plus ; les cascades augmentent votre score. Un échange sans alignement ne coûte rien.
mt_help_special_title = Pièces spéciales
mt_help_special = Alignez-en quatre pour une pièce rayée qui vide sa ligne ou sa colonne. Un T ou un L crée une pièce explosive qui vide une zone de 3 × 3. Alignez-en cinq pour un joker : échangez-le avec une pièce pour faire disparaître sa couleur.
mt_help_combo = Combinez deux pièces spéciales pour un effet plus grand. Deux rayées vident une croix ; une combinaison explosive vide trois lignes et trois colonnes. Un joker et une pièce spéciale changent toutes les pièces de cette couleur en spéciales. Deux jokers vident tout le plateau.
mt_help_goals = Chaque niveau affiche ses objectifs sous le score : atteignez le score visé et, dans les niveaux suivants, ramassez aussi des cercles rouges ou brisez les couches de glace sous les pièces. Vous ne gagnez que si tous les objectifs sont remplis avant la fin de vos coups ; un gros score ne suffit pas. Les couches doubles demandent deux coups. Les trous séparent le plateau en couloirs de chute distincts. Finissez avec 10 coups pour trois étoiles, ou 5 pour deux. Les niveaux terminés peuvent être rejoués.
mt_help_keys = Utilisez les flèches et Entrée pour choisir et échanger. H montre un échange possible ; Entrée le joue. La pause ouvre les réglages, les règles et la relance. Les sons, les vibrations et la réduction des animations sont réglables. Votre plateau et votre progression sont enregistrés automatiquement.
