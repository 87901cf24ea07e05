# SPDX-License-Identifier: CC-BY-SA-4.0
# Titles of the games whose own packages are not part of the program yet.

title_samething = Lo mismo
title_moles = Golpea al topo
title_snakes = Serpientes
title_paintfight = Guerra de pintura
title_pool = Billar
title_buttonsoccer = Fútbol de botones
title_impostor = Impostor
title_minigolf = Minigolf
title_fruitduel = Duelo de frutas
title_fruitmerge = Fusión de frutas
title_basketball = Baloncesto
# A game of the route table whose package this build leaves out, and which has no title above.
title_unnamed = { $id }
