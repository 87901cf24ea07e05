# SPDX-License-Identifier: CC-BY-SA-4.0
# Titles of the games whose own packages are not part of the program yet.

title_samething = Hal yang Sama
title_moles = Pukul Tikus Tanah
title_snakes = Ular
title_paintfight = Perang Cat
title_pool = Biliar
title_buttonsoccer = Sepak Bola Kancing
title_impostor = Penipu
title_minigolf = Golf Mini
title_fruitduel = Duel Buah
title_fruitmerge = Gabung Buah
title_basketball = Bola Basket
# A game of the route table whose package this build leaves out, and which has no title above.
title_unnamed = { $id }
