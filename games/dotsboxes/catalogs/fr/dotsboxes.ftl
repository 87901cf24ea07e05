# SPDX-License-Identifier: CC-BY-SA-4.0

nav_dotsboxes = Points et carrés
dotsboxes_rules = Touchez un trait libre entre deux points. Fermez un carré pour le remporter et rejouer. Le joueur qui possède le plus de carrés gagne.
