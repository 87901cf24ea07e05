# SPDX-License-Identifier: CC-BY-SA-4.0

nav_paintfight = Guerra de tinta
arena_paint_rules = Pinte mais da arena do que seus adversários em 45 segundos. Segure o joystick do seu canto para andar; solte para parar. Pinte por cima das cores rivais e pegue raios para ganhar velocidade. As estrelas espalham sua cor por uma área grande. Vence quem pintar a maior área. Jogando sozinho, você enfrenta o computador.
arena_remaining = Faltam { $seconds } s
