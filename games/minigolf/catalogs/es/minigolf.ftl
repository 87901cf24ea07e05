# SPDX-License-Identifier: CC-BY-SA-4.0

nav_minigolf = Minigolf
minigolf_rules = Arrastra hacia atrás desde la bola y suelta para golpear. Jugad por turnos, rebotad en los obstáculos y meted la bola en el hoyo. Se juegan siete rondas; gana quien más veces acierte.
