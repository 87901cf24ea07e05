# SPDX-License-Identifier: CC-BY-SA-4.0

nav_buttonsoccer = Futebol de botão
buttonsoccer_rules = Puxe um botão para trás e solte para chutar. A vez muda quando todas as peças param. Faça três gols para vencer.
