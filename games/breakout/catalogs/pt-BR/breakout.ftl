# SPDX-License-Identifier: CC-BY-SA-4.0

nav_breakout = Breakout
bk_lives = Vidas
bk_level_caption = Fase
bk_tap_to_launch = TOQUE PARA LANÇAR
bk_drag_to_move = ARRASTE PARA MOVER A RAQUETE
bk_level_clear = FASE { $n } CONCLUÍDA!
bk_next_level = Próxima fase
bk_help_intro = Rebata a bola com a raquete para quebrar todos os tijolos.
bk_help_play = Como jogar
bk_help_play_1 = • **Arraste** em qualquer lugar da área de jogo para mover a raquete. Ela fica acima do seu dedo, e um movimento rápido para cima rebate a bola com mais força.
bk_help_play_2 = • Mantenha a bola em jogo. Se ela cair abaixo da raquete, você perde uma vida.
bk_help_play_3 = • Acerte todos os tijolos para concluir a fase e avançar. Tijolos quebrados em sequência rápida multiplicam sua pontuação.
bk_help_powerups = Poderes
bk_help_powerups_1 = Alguns tijolos soltam poderes quando quebram. Pegue-os com a raquete para ganhar vantagens passageiras, como uma raquete mais larga, uma bola mais lenta, uma bola de fogo que atravessa os tijolos, bolas extras ou uma vida extra.
bk_help_lives = Vidas e fim de jogo
bk_help_lives_1 = Você começa com três vidas. Se perder todas, o jogo acaba. Ao quebrar todos os tijolos, você avança para a próxima fase, mais rápida, onde alguns tijolos precisam de mais de um golpe.
