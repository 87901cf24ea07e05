# SPDX-License-Identifier: CC-BY-SA-4.0

nav_flipside = Flipside
fs_black = Noirs
fs_white = Blancs
fs_black_turn = Aux Noirs de jouer
fs_white_turn = Aux Blancs de jouer
fs_thinking = Les Blancs réfléchissent…
fs_passed = L’autre camp ne peut pas jouer et passe. { $turn }
fs_black_wins = Les Noirs gagnent !
fs_white_wins = Les Blancs gagnent !
fs_draw = Match nul !
fs_final_score = Noirs { $black } · Blancs { $white }
fs_board_hint = Les points indiquent les coups possibles. Le point doré indique le dernier coup.
fs_board_a11y = Plateau de Flipside. Choisissez une case avec les flèches et posez un pion avec Entrée.
fs_mode = Adversaire
fs_solo = Ordinateur
fs_start = Commencer la partie
fs_help_rules = Les Noirs commencent. Posez un pion sur une case marquée pour encadrer une ligne de pions adverses entre ce pion et l’un des vôtres. Chaque pion encadré prend votre couleur, à l’horizontale, à la verticale ou en diagonale.
fs_help_pass = Si vous n’avez aucun coup possible, votre tour passe automatiquement. Quand aucun camp ne peut jouer, la partie s’arrête, même s’il reste des cases vides. Le camp qui a le plus de pions gagne.
fs_help_solo = Jouez les Noirs contre l’ordinateur, ou choisissez Deux joueurs dans Nouvelle partie pour partager le plateau. Facile joue au hasard ; Moyen et Difficile anticipent. Les coins ne peuvent pas être retournés : emparez-vous-en !
fs_help_keys = Touchez une case marquée pour jouer. Au clavier, déplacez le cadre doré avec les flèches et appuyez sur Espace ou Entrée pour poser un pion. P ou Échap met en pause. La partie est enregistrée quand vous la quittez ; la pause fige aussi l’ordinateur et les animations.
fs_selection = { $column }{ $row } : { $state }
fs_legal = Coup possible
fs_empty = Vide
