# SPDX-License-Identifier: CC-BY-SA-4.0

nav_dotsboxes = Puntos y cajas
dotsboxes_rules = Toca una línea vacía entre dos puntos. Completa una caja para quedártela y vuelve a jugar. Gana quien tenga más cajas.
