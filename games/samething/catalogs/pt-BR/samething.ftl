# SPDX-License-Identifier: CC-BY-SA-4.0

nav_samething = Figura igual
samething_rules = Cada carta tem oito figuras. Só uma aparece nas duas. Toque nela na sua própria carta para marcar ponto e receber cartas novas. Se errar, o ponto vai para o adversário. Quem chegar primeiro a dez vence.
