# SPDX-License-Identifier: CC-BY-SA-4.0

nav_fruitduel = Duelo de frutas
fruitduel_rules = Toca tu botón de color cuando aparezca una fruta. La primera espada que la corte gana un punto. Evita el regalo, la flor y la pelota: si te equivocas, tu espada tarda más en volver. Gana quien llegue a 10 puntos. Juega contra la máquina o con hasta cuatro personas.
