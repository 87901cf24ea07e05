# SPDX-License-Identifier: CC-BY-SA-4.0

nav_samething = Tout pareil
samething_rules = Chaque carte montre huit images. Une seule se trouve sur les deux. Touche-la sur ta propre carte pour marquer un point et recevoir de nouvelles cartes. Une erreur donne le point à ton adversaire. Le premier à dix gagne.
