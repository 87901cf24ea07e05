# SPDX-License-Identifier: CC-BY-SA-4.0

nav_fruitduel = Duelo de frutas
fruitduel_rules = Toque no seu botão colorido quando aparecer uma fruta. A primeira lâmina a cortá-la ganha um ponto. Evite o presente, a flor e a bola: um erro faz sua espada voltar mais devagar. Vence quem chegar a 10 pontos. Jogue contra o computador ou com até quatro pessoas.
