# SPDX-License-Identifier: CC-BY-SA-4.0

nav_blockblast = Block Blast
bb_board_a11y = Tabuleiro e bandeja de peças do Block Blast
bb_no_moves = Nenhuma peça da bandeja cabe no tabuleiro.
bb_choose_difficulty = Escolha a dificuldade
bb_easy = Fácil
bb_normal = Normal
bb_hard = Difícil
bb_detail_easy = Todo conjunto de três peças pode ser encaixado.
bb_detail_normal = As peças costumam caber. Um desafio equilibrado.
bb_detail_hard = Peças aleatórias. O tabuleiro pode ficar sem espaço.
bb_msg_perfect = TABULEIRO LIMPO!
bb_msg_flawless = IMPECÁVEL!
bb_msg_unbelievable = INACREDITÁVEL!
bb_msg_legendary = LENDÁRIO!
bb_msg_unstoppable = IMPARÁVEL!
bb_msg_amazing = Demais!
bb_msg_incredible = Incrível!
bb_msg_spectacular = Espetacular!
bb_msg_awesome = Maravilha!
bb_msg_excellent = Excelente!
bb_msg_fantastic = Fantástico!
bb_msg_great = Ótimo!
bb_msg_smooth = Suave!
bb_msg_slick = Que jeito!
bb_msg_nice = Boa!
bb_msg_good = Bom!
bb_msg_sweet = Show!
bb_combo = Combo ×{ $n }
bb_lines = { NUMBER($n) ->
    [one] { $n } linha
   *[other] { $n } linhas
}
bb_help_intro = Encaixe as peças da bandeja no tabuleiro 8×8. Complete uma linha ou coluna inteira para limpá-la e marcar pontos.
bb_help_play = Como jogar
bb_help_play_1 = • **Arraste** uma peça da bandeja para o tabuleiro. As peças nunca giram, e uma sombra mostra onde ela vai cair.
bb_help_play_2 = • No teclado, aperte **1**, **2** ou **3** para pegar uma peça, mova com as **setas** e aperte o mesmo número de novo para encaixá-la. **Backspace** devolve a peça à bandeja.
bb_help_play_3 = • Quando as três peças estão no tabuleiro, chegam três novas.
bb_help_score = Pontuação
bb_help_score_1 = • Cada bloco encaixado vale pontos, e cada linha ou coluna limpa vale muito mais. Limpar várias linhas de uma vez é o que mais rende.
bb_help_score_2 = • Limpe linhas em jogadas próximas para formar um **combo**: ele multiplica seus pontos até ×4. Três jogadas seguidas sem limpar nada encerram o combo.
bb_help_score_3 = • Esvazie o tabuleiro inteiro para ganhar um bônus de **5.000 pontos**.
bb_help_difficulty = Dificuldade
bb_help_difficulty_1 = No **Fácil** todo conjunto de três peças pode ser encaixado, no **Normal** elas costumam caber e no **Difícil** são sorteadas ao acaso.
bb_help_over_1 = A partida termina quando nenhuma das peças que restam na bandeja cabe no tabuleiro.
