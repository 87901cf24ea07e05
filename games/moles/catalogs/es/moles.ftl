# SPDX-License-Identifier: CC-BY-SA-4.0

nav_moles = Golpea al topo
party_moles_rules = Toca los topos de tu color. Todos juegan a la vez; gana el primer color que llegue a 30. Cada topo puntúa una sola vez. Si juegas solo, te enfrentas al ordenador.
party_moles_race = El primero en llegar a 30 · Toca tu color
