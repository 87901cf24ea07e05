# SPDX-License-Identifier: CC-BY-SA-4.0

nav_fruitmerge = Fusão de frutas
fruitmerge_rules = Arraste para mirar e solte uma fruta. Frutas iguais se fundem em uma maior. Mantenha a pilha abaixo da linha pontilhada.
fruitmerge_sweep = Limpar
