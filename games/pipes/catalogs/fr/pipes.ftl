# SPDX-License-Identifier: CC-BY-SA-4.0

nav_pipes = Tuyaux
pp_moves = Rotations
pp_connected = Connectés
pp_goal = Reliez chaque tuyau à la source dorée.
pp_solved = Tout est connecté !
pp_lock_mode = Mode verrou
pp_locked = Verrouillée
pp_unlocked = Déverrouillée
pp_north = haut
pp_east = droite
pp_south = bas
pp_west = gauche
pp_selection = Ligne { $row }, colonne { $column } : { $ports }. { $state }.
pp_board_a11y = Plateau de tuyaux. Les flèches choisissent une case, Entrée la fait pivoter et L la verrouille ou la déverrouille.
pp_size = Taille du plateau
pp_small = 5 × 5
pp_medium = 7 × 7
pp_large = 9 × 9
pp_start = Commencer le puzzle
pp_restart = Recommencer le puzzle
pp_best = Moins de rotations · cette taille
pp_help_goal = Faites pivoter les cases pour relier chaque tuyau à la source dorée au centre. Les tuyaux connectés s’allument en turquoise. Chaque extrémité doit rejoindre un autre tuyau ; rien ne doit pointer hors du plateau.
pp_help_controls = Touchez une case pour la faire pivoter d’un quart de tour dans le sens horaire. Embouts, coudes, tuyaux droits et embranchements forment un seul réseau. Chaque puzzle a une solution. Une vague de lumière célèbre le moment où tout le réseau est connecté.
pp_help_locks = Activez le mode verrou, puis touchez des cases pour les verrouiller ou les déverrouiller. Un cadenas empêche une case de pivoter. Désactivez le mode verrou pour continuer à tourner. « Recommencer le puzzle » rétablit le mélange d’origine et efface vos verrous et votre nombre de rotations.
pp_help_keys = Au clavier, choisissez une case avec les flèches, faites-la pivoter avec Espace ou Entrée, et verrouillez-la ou déverrouillez-la avec L. Appuyez sur P ou Échap pour mettre en pause. La progression est enregistrée quand vous quittez. Choisissez un plateau de 5 × 5, 7 × 7 ou 9 × 9 dans Nouvelle partie.
