# SPDX-License-Identifier: CC-BY-SA-4.0

nav_pool = Sinuca
arena_pool_rules = O jogador 1 joga com as lisas (1–7) e o outro lugar com as listradas (9–15). Encaçape suas sete bolas e depois a preta, a 8, para vencer. Se encaçapar uma das suas, você joga de novo; se não, a vez passa. Encaçapar a preta antes das suas sete, ou junto com a branca, perde a partida. A branca encaçapada volta à mesa para o próximo jogador.
arena_pool_controls = Arraste para trás a partir da bola branca para mirar e solte para tacar. Quanto mais longo o arraste, mais forte a tacada. A guia mostra a direção da jogada. Use o dedo, o mouse ou o trackpad. Pause para trocar de jogadores ou recomeçar.
arena_rolling = Bolas rolando…
arena_pool_solids = Lisas · 1–7
arena_pool_stripes = Listradas · 9–15
