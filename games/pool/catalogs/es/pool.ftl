# SPDX-License-Identifier: CC-BY-SA-4.0

nav_pool = Billar
arena_pool_rules = El jugador 1 juega con las lisas (1–7) y el otro puesto con las rayadas (9–15). Mete tus siete bolas y después la negra, la 8, para ganar. Si metes una de las tuyas, vuelves a tirar; si no, pasa el turno. Meter la negra antes de tus siete, o junto con la blanca, pierde la partida. Si la blanca cae en una tronera, vuelve a la mesa para el siguiente jugador.
arena_pool_controls = Arrastra hacia atrás desde la bola blanca para apuntar y suelta para tirar. Cuanto más largo el arrastre, más fuerza. La guía muestra la dirección del tiro. Usa el dedo, el ratón o el panel táctil. Pausa para cambiar de jugadores o empezar de nuevo.
arena_rolling = Bolas rodando…
arena_pool_solids = Lisas · 1–7
arena_pool_stripes = Rayadas · 9–15
