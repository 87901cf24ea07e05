# SPDX-License-Identifier: CC-BY-SA-4.0
# Titles of the games whose own packages are not part of the program yet.

title_samething = Stessa cosa
title_moles = Acchiappa la talpa
title_snakes = Serpenti
title_paintfight = Battaglia di colori
title_pool = Biliardo
title_buttonsoccer = Calcio a bottoni
title_impostor = Impostore
title_minigolf = Minigolf
title_fruitduel = Duello di frutta
title_fruitmerge = Fusione di frutta
title_basketball = Pallacanestro
# A game of the route table whose package this build leaves out, and which has no title above.
title_unnamed = { $id }
