# SPDX-License-Identifier: CC-BY-SA-4.0

nav_dotsboxes = Pontos e caixas
dotsboxes_rules = Toque em uma linha vazia entre dois pontos. Feche uma caixa para ficar com ela e jogar de novo. Vence quem tiver mais caixas.
