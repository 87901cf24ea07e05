# SPDX-License-Identifier: CC-BY-SA-4.0
# Titles of the games whose own packages are not part of the program yet.

title_samething = Même idée
title_moles = Tape-taupe
title_snakes = Serpents
title_paintfight = Bataille de peinture
title_pool = Billard
title_buttonsoccer = Foot de boutons
title_impostor = Imposteur
title_minigolf = Minigolf
title_fruitduel = Duel de fruits
title_fruitmerge = Fusion de fruits
title_basketball = Basket-ball
# A game of the route table whose package this build leaves out, and which has no title above.
title_unnamed = { $id }
