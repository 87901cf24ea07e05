# SPDX-License-Identifier: CC-BY-SA-4.0

nav_breakout = Casse-briques
bk_lives = Vies
bk_level_caption = Niveau
bk_tap_to_launch = TOUCHEZ POUR LANCER
bk_drag_to_move = GLISSEZ POUR DÉPLACER LA RAQUETTE
bk_level_clear = NIVEAU { $n } TERMINÉ !
bk_next_level = Niveau suivant
bk_help_intro = Faites rebondir la balle sur votre raquette pour casser toutes les briques.
bk_help_play = Comment jouer
bk_help_play_1 = • **Glissez** n’importe où sur l’aire de jeu pour déplacer la raquette. Elle se tient au-dessus de votre doigt, et un coup rapide vers le haut renvoie la balle plus fort.
bk_help_play_2 = • Gardez la balle en jeu. Si elle passe sous la raquette, vous perdez une vie.
bk_help_play_3 = • Touchez toutes les briques pour terminer le niveau et avancer. Les briques cassées coup sur coup multiplient votre score.
bk_help_powerups = Bonus
bk_help_powerups_1 = Certaines briques lâchent un bonus en se cassant. Attrapez-le avec la raquette pour un avantage de courte durée : une raquette plus large, une balle plus lente, une balle de feu qui traverse les briques, des balles en plus ou une vie supplémentaire.
bk_help_lives = Vies et fin de partie
bk_help_lives_1 = Vous commencez avec trois vies. Quand vous les avez toutes perdues, la partie est finie. Cassez toutes les briques pour passer au niveau suivant, plus rapide, où certaines briques demandent plus d’un coup.
