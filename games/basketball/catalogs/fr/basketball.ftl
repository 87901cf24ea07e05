# SPDX-License-Identifier: CC-BY-SA-4.0

nav_basketball = Paniers de basket
basketball_swipe = Glisse le ballon vers le panier
basketball_board = Terrain de basket
basketball_rules = Fais glisser un ballon vers le haut, vers le panier, pour tirer. La direction et la vitesse du geste décident de ton tir. Marque le plus de paniers possible en 30 secondes par joueur, ou 45 secondes en solo. Le chrono démarre à ton premier tir. Le terrain pivote pour les joueurs du côté opposé ; les ballons déjà en l'air peuvent encore marquer une fois le temps écoulé.
basketball_point = +1
