# SPDX-License-Identifier: CC-BY-SA-4.0

nav_pipes = Canos
pp_moves = Giros
pp_connected = Conectados
pp_goal = Conecte todos os canos à fonte dourada.
pp_solved = Tudo conectado!
pp_lock_mode = Modo trava
pp_locked = Travada
pp_unlocked = Destravada
pp_north = cima
pp_east = direita
pp_south = baixo
pp_west = esquerda
pp_selection = Linha { $row }, coluna { $column }: { $ports }. { $state }.
pp_board_a11y = Tabuleiro de canos. As setas escolhem uma peça, Enter gira e L trava ou destrava.
pp_size = Tamanho do tabuleiro
pp_small = 5 × 5
pp_medium = 7 × 7
pp_large = 9 × 9
pp_start = Começar quebra-cabeça
pp_restart = Reiniciar quebra-cabeça
pp_best = Menos giros · este tamanho
pp_help_goal = Gire as peças para conectar todos os canos à fonte dourada no centro. Os canos conectados acendem em turquesa. Toda ponta de cano precisa encontrar outro cano; nada pode apontar para fora do tabuleiro.
pp_help_controls = Toque em uma peça para girá-la um quarto de volta no sentido horário. Terminais, curvas, canos retos e ramificações fazem parte de uma única rede. Todo quebra-cabeça tem solução. Uma onda de luz comemora quando a rede inteira se conecta.
pp_help_locks = Ative o modo trava e toque nas peças para travá-las ou destravá-las. Um cadeado impede que a peça gire. Desative o modo trava para continuar girando. Reiniciar quebra-cabeça volta à mistura original e apaga suas travas e a contagem de giros.
pp_help_keys = No teclado, use as setas para escolher uma peça, Espaço ou Enter para girá-la e L para travá-la ou destravá-la. Pressione P ou Esc para pausar. O progresso é salvo quando você sai. Escolha um tabuleiro de 5 × 5, 7 × 7 ou 9 × 9 em Novo jogo.
