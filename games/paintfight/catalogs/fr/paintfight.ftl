# SPDX-License-Identifier: CC-BY-SA-4.0

nav_paintfight = Bataille de peinture
arena_paint_rules = Peins une plus grande partie de l’arène que tes adversaires en 45 secondes. Maintiens le joystick de ton coin pour avancer ; relâche-le pour t’arrêter. Repeins les couleurs adverses et ramasse des éclairs pour accélérer. Les étoiles éclaboussent une grande zone de ta couleur. La plus grande surface peinte l’emporte. En solo, tu affrontes l’ordinateur.
arena_remaining = Encore { $seconds } s
