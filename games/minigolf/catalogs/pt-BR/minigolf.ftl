# SPDX-License-Identifier: CC-BY-SA-4.0

nav_minigolf = Minigolfe
minigolf_rules = Arraste para trás a partir da bola e solte para tacar. Joguem em turnos, rebatam nos obstáculos e acertem o buraco. São sete rodadas; vence quem acertar mais tacadas.
