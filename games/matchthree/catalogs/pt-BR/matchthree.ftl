# SPDX-License-Identifier: CC-BY-SA-4.0

# The levels' names.
mt_classic = Clássico
mt_corners = Cantos
mt_bridges = Pontes
mt_diamond = Diamante
mt_windows = Janelas
mt_mixed = Misto

# What a level still needs, listed under the score.
mt_need_points = { NUMBER($n) ->
    [one] { $n } ponto
   *[other] { $n } pontos
}
mt_need_circles = { NUMBER($n) ->
    [one] { $n } círculo vermelho
   *[other] { $n } círculos vermelhos
}
mt_need_layers = { NUMBER($n) ->
    [one] { $n } camada de gelo
   *[other] { $n } camadas de gelo
}

# The candy themes.
mt_theme_jewels = Chuva de joias
mt_theme_stones = Pedras do mar

# The screen.
nav_matchthree = Combine três
mt_moves = Jogadas restantes
mt_goals = Metas
mt_goal_score_name = Pontos
mt_goal_collect_name = Círculos vermelhos
mt_goal_frost_name = Camadas de gelo
mt_goal_count = { $have } / { $need }
mt_goals_complete = Todas as metas cumpridas!
mt_still_needed = Ainda falta: { $list }
mt_score_not_enough = Pontuação atingida! Para vencer ainda falta: { $list }
mt_moves_low = { NUMBER($n) ->
    [one] Última jogada!
   *[other] Só restam { $n } jogadas!
}
mt_swap_hint = Troque vizinhas para juntar três ou mais
mt_shuffling = Sem jogadas possíveis. Embaralhando…
mt_matching = Combinando…
mt_cascade = Cascata ×{ $n }
mt_hint = Dica
mt_levels = Fases
mt_board_a11y = Tabuleiro do Combine três. As setas movem o cursor; Enter seleciona ou troca; H mostra uma troca válida.

# The cards.
mt_retry = Jogar a fase de novo
mt_map_intro = Complete cada fase para liberar a próxima.
mt_locked = Bloqueada
mt_reduced = Reduzir movimento
mt_theme = Tema
mt_win = Fase concluída
mt_complete = Todas as fases concluídas
mt_out = Sem jogadas
mt_win_detail = Sua pontuação foi salva. Continue quando quiser.
mt_complete_detail = Você pode jogar qualquer fase de novo para melhorar sua pontuação e suas estrelas.
mt_retry_detail = Tente de novo para cumprir as metas que faltam.
mt_next = Próxima fase
mt_help_swap = Segure uma gema e arraste para ver a troca. Experimente vizinhas diferentes e solte para confirmar. Arraste de volta para a casa inicial para cancelar. Você também pode tocar em duas vizinhas. Junte três ou mais da mesma forma; as cascatas aumentam sua pontuação. Trocas sem combinação não custam nada.
mt_help_special_title = Peças especiais
mt_help_special = Junte quatro para criar uma peça listrada que limpa sua linha ou coluna. Um T ou L cria uma peça explosiva que limpa uma área de 3 × 3. Junte cinco em linha para um coringa: troque-o com qualquer peça para limpar aquela cor.
mt_help_combo = Combine duas especiais para limpar mais. Duas listradas limpam uma cruz; uma combinação explosiva limpa três linhas e três colunas. Um coringa com uma especial transforma todas as peças daquela cor em especiais. Dois coringas limpam o tabuleiro inteiro.
mt_help_goals = Cada fase mostra suas metas abaixo da pontuação: alcance a pontuação pedida e, nas fases seguintes, colete também círculos vermelhos ou quebre as camadas de gelo sob as peças. Você só vence se cumprir todas as metas antes de acabarem as jogadas; pontuação alta sozinha não basta. Camadas duplas precisam de dois golpes. Buracos dividem o tabuleiro em faixas de queda separadas. Termine com 10 jogadas para três estrelas ou com 5 para duas. Fases concluídas podem ser jogadas de novo.
mt_help_keys = Use as setas e Enter para escolher e trocar. H destaca uma troca válida; Enter a faz. A pausa abre as configurações, as regras e o recomeço. Sons, vibração e movimento reduzido podem ser ajustados. Seu tabuleiro e seu progresso são salvos automaticamente.
