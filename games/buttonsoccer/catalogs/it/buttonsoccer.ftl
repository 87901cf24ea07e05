# SPDX-License-Identifier: CC-BY-SA-4.0

nav_buttonsoccer = Calcio con bottoni
buttonsoccer_rules = Trascina un disco indietro e rilascia per tirare. Il turno cambia quando i pezzi si fermano. Vinci segnando tre gol.
