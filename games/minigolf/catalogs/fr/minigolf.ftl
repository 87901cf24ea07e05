# SPDX-License-Identifier: CC-BY-SA-4.0

nav_minigolf = Minigolf
minigolf_rules = Tirez en arrière depuis la balle et relâchez pour putter. Jouez chacun votre tour, rebondissez sur les obstacles et mettez la balle dans le trou. La partie compte sept manches ; le plus grand nombre de coups réussis l'emporte.
