# SPDX-License-Identifier: CC-BY-SA-4.0

nav_2048 = 2048
tf_game_over = Partie terminée
tf_keep_going = Continuer
tf_won_title = 2048 !
tf_easy = Facile
tf_normal = Normal
tf_hard = Difficile
tf_detail_easy = Seuls des 2 apparaissent. 3 annulations par partie.
tf_detail_normal = Règles classiques. 90 % de 2, 10 % de 4.
tf_detail_hard = 20 % de 4. Deux tuiles apparaissent à chaque coup.
tf_undo = Annuler ({ $n })
tf_undo_a11y = Annuler le dernier coup
tf_won_message = Vous avez obtenu la tuile 2048. Continuer pour un meilleur score ?
tf_help_intro = Combinez les tuiles identiques sur une grille 4×4 pour atteindre la tuile **2048**.
tf_help_play = Comment jouer
tf_help_play_1 = • **Balayez** vers le haut, le bas, la gauche ou la droite pour faire glisser toutes les tuiles ; au clavier, utilisez les flèches.
tf_help_play_2 = • Quand deux tuiles portant le **même nombre** se rencontrent, elles fusionnent en une tuile de leur **somme**.
tf_help_play_3 = • Après chaque coup, un nouveau **2** (parfois un **4**) apparaît sur une case vide au hasard.
tf_help_goal = Objectif
tf_help_goal_1 = Formez une tuile **2048** pour gagner. Vous pouvez ensuite continuer pour un meilleur score.
tf_help_over_1 = La partie se termine quand la grille est pleine et qu’aucune tuile voisine n’est identique.
tf_help_tips = Astuces
tf_help_tips_1 = • Choisissez un coin et gardez-y votre plus grande tuile.
tf_help_tips_2 = • Fusionnez toujours dans le même sens pour aligner les petites tuiles sous la grande.
tf_help_tips_3 = • En Facile, vous pouvez **annuler**. Servez-vous-en pour rattraper une erreur.
