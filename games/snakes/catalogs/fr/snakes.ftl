# SPDX-License-Identifier: CC-BY-SA-4.0

nav_snakes = Serpents
arena_snakes_rules = Dirigez votre serpent avec le joystick de votre coin. À chaque battement, il gagne un nouvel anneau, et les battements s’accélèrent au fil de la manche. Franchissez un bord pour réapparaître de l’autre côté. Évitez la tête et le corps des autres serpents ; vous pouvez traverser votre propre queue. Le dernier serpent en lice gagne. En solo, l’ordinateur devient votre adversaire.
arena_alive = En jeu
