# SPDX-License-Identifier: CC-BY-SA-4.0

nav_2048 = 2048
tf_game_over = Fim de jogo
tf_keep_going = Continuar
tf_won_title = 2048!
tf_easy = Fácil
tf_normal = Normal
tf_hard = Difícil
tf_detail_easy = Só aparecem 2. 3 desfazer por partida.
tf_detail_normal = Regras clássicas. 90% de 2, 10% de 4.
tf_detail_hard = 20% de 4. Duas peças novas por jogada.
tf_undo = Desfazer ({ $n })
tf_undo_a11y = Desfazer a última jogada
tf_won_message = Você fez a peça 2048. Continuar para uma pontuação maior?
tf_help_intro = Junte peças iguais em uma grade 4×4 até chegar à peça **2048**.
tf_help_play = Como jogar
tf_help_play_1 = • **Deslize** para cima, para baixo, para a esquerda ou para a direita para mover todas as peças; no teclado, use as setas.
tf_help_play_2 = • Quando duas peças com o **mesmo número** se encontram, elas se juntam em uma peça com a **soma**.
tf_help_play_3 = • Depois de cada jogada, um novo **2** (ou às vezes um **4**) aparece em uma casa vazia qualquer.
tf_help_goal = Objetivo
tf_help_goal_1 = Forme uma peça **2048** para vencer. Depois disso, você pode continuar por uma pontuação maior.
tf_help_over_1 = O jogo termina quando a grade está cheia e não há duas peças vizinhas iguais.
tf_help_tips = Dicas
tf_help_tips_1 = • Escolha um canto e mantenha sua maior peça nele.
tf_help_tips_2 = • Junte sempre na mesma direção para que as peças menores se alinhem sob a maior.
tf_help_tips_3 = • No Fácil, dá para **desfazer**. Use para corrigir um erro.
