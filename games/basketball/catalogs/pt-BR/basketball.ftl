# SPDX-License-Identifier: CC-BY-SA-4.0

nav_basketball = Cestas de Basquete
basketball_swipe = Deslize a bola em direção à cesta
basketball_board = Quadra de basquete
basketball_rules = Deslize uma bola para cima, em direção à cesta, para arremessar. A direção e a velocidade do gesto definem o arremesso. Faça o máximo de cestas possível em 30 segundos por jogador, ou 45 segundos no modo solo. O cronômetro começa no seu primeiro arremesso. A quadra gira para os jogadores do lado oposto; bolas que já estão no ar ainda podem pontuar depois que o tempo acaba.
basketball_point = +1
