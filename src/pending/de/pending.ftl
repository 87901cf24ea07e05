# SPDX-License-Identifier: CC-BY-SA-4.0
# Titles of the games whose own packages are not part of the program yet.

title_samething = Gleicher Gedanke
title_moles = Hau den Maulwurf
title_snakes = Schlangen
title_paintfight = Farbschlacht
title_pool = Billard
title_buttonsoccer = Knopffußball
title_impostor = Hochstapler
title_minigolf = Minigolf
title_fruitduel = Obstduell
title_fruitmerge = Obst-Fusion
title_basketball = Basketball
# A game of the route table whose package this build leaves out, and which has no title above.
title_unnamed = { $id }
