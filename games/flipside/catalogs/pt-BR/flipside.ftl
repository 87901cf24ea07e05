# SPDX-License-Identifier: CC-BY-SA-4.0

nav_flipside = Flipside
fs_black = Pretas
fs_white = Brancas
fs_black_turn = Vez das pretas
fs_white_turn = Vez das brancas
fs_thinking = As brancas estão pensando…
fs_passed = O outro lado não tem jogada e passa. { $turn }
fs_black_wins = As pretas vencem!
fs_white_wins = As brancas vencem!
fs_draw = Empate!
fs_final_score = Pretas { $black } · Brancas { $white }
fs_board_hint = Os pontos marcam as jogadas válidas. O ponto dourado marca a última jogada.
fs_board_a11y = Tabuleiro do Flipside. Use as setas para escolher uma casa e Enter para colocar uma peça.
fs_mode = Adversário
fs_solo = Computador
fs_start = Começar partida
fs_help_rules = As pretas começam. Coloque uma peça numa casa marcada para prender uma linha de peças adversárias entre ela e uma das suas. Cada peça presa vira para a sua cor, na horizontal, na vertical ou na diagonal.
fs_help_pass = Se você não tiver jogada válida, sua vez passa automaticamente. Quando nenhum dos lados pode jogar, a partida termina, mesmo que ainda haja casas vazias. Vence quem tiver mais peças.
fs_help_solo = Jogue com as pretas contra o computador ou escolha Dois jogadores em Novo jogo para dividir o tabuleiro. O Fácil joga ao acaso; o Médio e o Difícil pensam à frente. Os cantos não podem ser virados: conquiste-os!
fs_help_keys = Toque numa casa marcada para jogar. No teclado, mova o contorno dourado com as setas e pressione Espaço ou Enter para colocar uma peça. Pressione P ou Esc para pausar. A partida é salva quando você sai; a pausa também congela o computador e as animações.
fs_selection = { $column }{ $row }: { $state }
fs_legal = Jogada válida
fs_empty = Vazia
