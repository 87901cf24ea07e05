# SPDX-License-Identifier: CC-BY-SA-4.0

nav_basketball = Canastas de baloncesto
basketball_swipe = Desliza el balón hacia la canasta
basketball_board = Cancha de baloncesto
basketball_rules = Desliza un balón hacia arriba, hacia la canasta, para lanzar. La dirección y la velocidad del gesto deciden tu tiro. Encesta tantas veces como puedas en 30 segundos por jugador, o 45 segundos si juegas solo. El reloj arranca con tu primer tiro. La cancha gira para los jugadores del lado opuesto; los balones que ya están en el aire pueden entrar aunque se acabe el tiempo.
basketball_point = +1
