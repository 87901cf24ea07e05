# SPDX-License-Identifier: CC-BY-SA-4.0

nav_sirtet = Sirtet
st_level = Niveau
st_lines = Lignes
st_next = Suivante
st_next_a11y = Pièce suivante
st_clear_single = SIMPLE
st_clear_double = DOUBLE
st_clear_triple = TRIPLE
st_clear_sirtet = SIRTET !
st_game_over = Partie terminée
st_help_intro = Empilez les pièces qui tombent et complétez des lignes pour les effacer avant que le puits ne déborde.
st_help_play = Comment jouer
st_help_play_1 = • **Faites glisser à gauche ou à droite** pour déplacer la pièce qui tombe ; au clavier, utilisez les flèches.
st_help_play_2 = • **Touchez** pour faire pivoter la pièce.
st_help_play_3 = • **Faites glisser vers le bas** pour faire descendre la pièce plus vite.
st_help_lines = Effacer des lignes
st_help_lines_1 = • Remplissez entièrement une ligne horizontale pour l’effacer.
st_help_lines_2 = • Effacer **plusieurs lignes d’un coup** rapporte davantage. Quatre à la fois, c’est la meilleure récompense.
st_help_levels = Niveaux et vitesse
st_help_levels_1 = Le jeu accélère à mesure que vous effacez des lignes. Plus le niveau est élevé, plus les pièces tombent vite.
st_help_over_1 = La partie s’arrête quand une nouvelle pièce ne peut plus entrer dans le puits.
