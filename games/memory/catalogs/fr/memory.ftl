# SPDX-License-Identifier: CC-BY-SA-4.0

nav_memory = Memory
party_memory_rules = Retournez deux cartes. Si les images sont identiques, vous gagnez la paire et rejouez. Sinon, la main passe. Trouvez les quinze paires : celui qui en a le plus gagne. En solo, vous affrontez l’ordinateur.
party_matched = Trouvée
party_card_value = Carte { $n }
party_hidden = Face cachée
