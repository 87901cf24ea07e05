# SPDX-License-Identifier: CC-BY-SA-4.0

nav_buttonsoccer = Fútbol de botones
buttonsoccer_rules = Arrastra una ficha hacia atrás y suelta para tirar. El turno cambia cuando todas las piezas se detienen. Gana quien marque tres goles.
