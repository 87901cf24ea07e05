# SPDX-License-Identifier: CC-BY-SA-4.0

nav_pool = Billard
arena_pool_rules = Le joueur 1 joue les pleines (1–7), l’autre place les rayées (9–15). Empochez vos sept billes, puis la noire, la 8, pour gagner. Si vous empochez une des vôtres, vous rejouez ; sinon, la main passe. Empocher la noire avant vos sept billes, ou en même temps que la blanche, fait perdre la partie. Une blanche empochée revient sur la table pour le joueur suivant.
arena_pool_controls = Tirez en arrière depuis la bille blanche pour viser, puis relâchez pour jouer. Plus vous tirez loin, plus le coup est puissant. Le guide montre la direction du tir. Au doigt, à la souris ou au pavé tactile. Mettez en pause pour changer de joueurs ou recommencer.
arena_rolling = Les billes roulent…
arena_pool_solids = Pleines · 1–7
arena_pool_stripes = Rayées · 9–15
