# SPDX-License-Identifier: CC-BY-SA-4.0
# Titles of the games whose own packages are not part of the program yet.

title_samething = Same Thing
title_moles = Whack-a-Mole
title_snakes = Snakes
title_paintfight = Paint Fight
title_pool = Pool
title_buttonsoccer = Button Soccer
title_impostor = Impostor
title_minigolf = Mini Golf
title_fruitduel = Fruit Duel
title_fruitmerge = Fruit Merge
title_basketball = Basketball
# A game of the route table whose package this build leaves out, and which has no title above.
title_unnamed = { $id }
