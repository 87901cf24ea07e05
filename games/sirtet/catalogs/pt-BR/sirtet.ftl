# SPDX-License-Identifier: CC-BY-SA-4.0

nav_sirtet = Sirtet
st_level = Nível
st_lines = Linhas
st_next = Próxima
st_next_a11y = Próxima peça
st_clear_single = SIMPLES
st_clear_double = DUPLA
st_clear_triple = TRIPLA
st_clear_sirtet = SIRTET!
st_game_over = Fim de jogo
st_help_intro = Empilhe as peças que caem e complete linhas para eliminá-las antes que o poço encha.
st_help_play = Como jogar
st_help_play_1 = • **Arraste para a esquerda ou para a direita** para mover a peça que está caindo; no teclado, use as setas.
st_help_play_2 = • **Toque** para girar a peça.
st_help_play_3 = • **Arraste para baixo** para a peça cair mais rápido.
st_help_lines = Eliminando linhas
st_help_lines_1 = • Preencha uma linha horizontal inteira para eliminá-la.
st_help_lines_2 = • Eliminar **várias linhas de uma vez** vale pontos extras. Quatro de uma só vez é a maior recompensa.
st_help_levels = Níveis e velocidade
st_help_levels_1 = O jogo fica mais rápido conforme você elimina linhas. Nos níveis mais altos, as peças caem mais depressa.
st_help_over_1 = O jogo termina quando uma nova peça não consegue mais entrar no poço.
