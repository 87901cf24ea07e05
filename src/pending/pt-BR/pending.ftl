# SPDX-License-Identifier: CC-BY-SA-4.0
# Titles of the games whose own packages are not part of the program yet.

title_samething = Mesma coisa
title_moles = Acerte a toupeira
title_snakes = Cobras
title_paintfight = Guerra de tinta
title_pool = Sinuca
title_buttonsoccer = Futebol de botão
title_impostor = Impostor
title_minigolf = Minigolfe
title_fruitduel = Duelo de frutas
title_fruitmerge = Fusão de frutas
title_basketball = Basquete
# A game of the route table whose package this build leaves out, and which has no title above.
title_unnamed = { $id }
