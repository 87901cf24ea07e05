# SPDX-License-Identifier: CC-BY-SA-4.0

nav_charades = Mímica
ch_pick_deck = Escolha um baralho, coloque o celular na testa e deixe seus amigos darem as dicas.
ch_deck_meta = { NUMBER($count) ->
    [one] { $count } carta
   *[other] { $count } cartas
} · Recorde { $best }
ch_preview_word = Girafa
ch_card_a11y = Carta: { $word }
ch_back = Voltar
ch_start = Começar
ch_correct = Acertei
ch_pass = Passo
ch_ready_title = Coloque na testa
ch_ready_tilt = Tela virada para fora. A rodada começa quando você segurar firme.
ch_ready_buttons = Levante para seus amigos verem e toque em Começar.
ch_no_motion = O sensor de movimento deste aparelho não está respondendo, então esta rodada usa os botões.
ch_get_ready = Prepare-se
ch_correct_banner = ACERTOU!
ch_pass_banner = PASSOU
ch_tilt_hint = Incline para baixo se acertar · Para cima para passar
ch_time_up = ACABOU O TEMPO!
ch_out_of_cards = ACABARAM AS CARTAS!
ch_new_best = Novo recorde neste baralho!
ch_play_again = Jogar de novo
ch_decks = Baralhos
ch_end_round = Encerrar rodada
ch_round_length = Duração da rodada
ch_seconds = { NUMBER($n) ->
    [one] { $n } segundo
   *[other] { $n } segundos
}
ch_tilt = Responder inclinando
ch_tilt_detail = Incline o celular para baixo quando acertar e para trás para passar. Desligado, as rodadas usam os botões.
ch_tilt_missing = Este aparelho não tem sensor de movimento, então as rodadas usam os botões.
ch_records = Recordes
ch_rounds_played = Rodadas jogadas
ch_reset_records = Zerar recordes
ch_reset_records_title = Zerar recordes?
ch_reset_records_message = Isso vai apagar de vez todos os recordes e contagens de rodadas da Mímica.
ch_help_intro = Um jogador coloca o celular na testa, com a tela virada para fora, sem espiar. Os outros dão dicas até ele adivinhar a palavra que aparece na tela.
ch_help_play = Como jogar
ch_help_play_1 = • Escolha um baralho e coloque o celular na testa. A rodada começa quando você segurar firme.
ch_help_play_2 = • **Acene com a cabeça** para inclinar o celular para baixo quando acertar. **Jogue a cabeça para trás** para incliná-lo para cima e passar.
ch_help_play_3 = • Quem dá as dicas pode descrever, imitar ou cantarolar a palavra, mas não pode dizê-la, soletrá-la nem apontar para ela.
ch_help_play_4 = • Quando o tempo acabar, veja quais palavras você acertou e quais passou. Um baralho não repete nenhuma palavra até você ter jogado todas.
ch_help_buttons = Sem inclinar
ch_help_buttons_1 = • Em um aparelho sem sensor de movimento, ou com **Responder inclinando** desligado nos Ajustes, use os botões **Acertei** e **Passo**. No teclado, aperte ↓ ou Enter para acertar e ↑ para passar.
