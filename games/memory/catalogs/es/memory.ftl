# SPDX-License-Identifier: CC-BY-SA-4.0

nav_memory = Memoria
party_memory_rules = Destapa dos cartas. Si muestran el mismo dibujo, te llevas la pareja y vuelves a jugar. Si no coinciden, pasa el turno. Reunid las quince parejas; gana quien consiga más. Si juegas solo, te enfrentas al ordenador.
party_matched = Emparejada
party_card_value = Carta { $n }
party_hidden = Boca abajo
