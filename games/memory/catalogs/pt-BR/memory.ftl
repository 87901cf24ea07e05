# SPDX-License-Identifier: CC-BY-SA-4.0

nav_memory = Jogo da Memória
party_memory_rules = Vire duas cartas. Se as figuras forem iguais, você fica com o par e joga de novo. Se forem diferentes, a vez passa. Juntem os quinze pares; quem tiver mais pares vence. Jogando sozinho, você enfrenta o computador.
party_matched = Par formado
party_card_value = Carta { $n }
party_hidden = Virada para baixo
