# SPDX-License-Identifier: CC-BY-SA-4.0

nav_snakes = Cobras
arena_snakes_rules = Guie sua cobra com o joystick do seu canto. A cada batida ela ganha um novo gomo, e as batidas ficam mais rápidas conforme a rodada avança. Atravesse uma borda para aparecer do lado oposto. Evite as cabeças e os corpos das outras cobras; a sua própria cauda você pode cruzar. Vence a última cobra que sobrar. Jogando sozinho, você enfrenta o computador.
arena_alive = Na disputa
