# SPDX-License-Identifier: CC-BY-SA-4.0

nav_mines = Minas
mi_mines_left = Minas
mi_time = Tempo
mi_flag_mode = Modo bandeira
mi_flag_mode_a11y = Modo bandeira: um toque coloca uma bandeira
mi_board_a11y = Campo minado
mi_choose = Escolha um tabuleiro
mi_easy = Fácil
mi_medium = Médio
mi_hard = Difícil
mi_board_detail = { $cols } × { $rows } · { NUMBER($mines) ->
    [one] { $mines } mina
    [many] { $mines } de minas
   *[other] { $mines } minas
}
mi_swept = LIMPO!
mi_boom = BUM!
mi_try_again = Tentar de novo
mi_best_time = Melhor tempo
mi_new_best = Novo melhor tempo!
mi_records = Recordes
mi_record_line = { $won } vitórias em { $played }
mi_reset_records = Redefinir recordes
mi_reset_records_title = Redefinir recordes?
mi_reset_records_message = Isso vai apagar de vez todos os melhores tempos e contagens de partidas de Minas.
mi_help_intro = Todo tabuleiro esconde minas. Descubra todas as casas que não são minas e o tabuleiro fica limpo.
mi_help_play = Como jogar
mi_help_play_1 = • Toque numa casa para descobri-la. **O primeiro toque é sempre seguro** e abre uma clareira para começar.
mi_help_play_2 = • Um número diz quantas minas encostam naquela casa, contando as diagonais. Uma casa vazia abre tudo ao redor.
mi_help_play_3 = • **Segure uma casa** para colocar uma bandeira onde você acha que há uma mina, ou ative o **Modo bandeira** e toque. Segure uma bandeira para tirá-la.
mi_help_play_4 = • Toque num número que já tem todas as bandeiras e o resto dos vizinhos abre de uma vez. É rápido, e dá errado se alguma bandeira estiver errada.
mi_help_keys = Teclado
mi_help_keys_1 = • As setas movem o cursor, **Espaço** ou **Enter** descobre e **F** coloca ou tira uma bandeira.
