# SPDX-License-Identifier: CC-BY-SA-4.0

nav_memory = Memory
party_memory_rules = Scopri due carte. Se le figure sono uguali, prendi la coppia e giochi ancora. Se sono diverse, il turno passa. Raccogliete tutte e quindici le coppie: vince chi ne ha di più. In solitario sfidi il computer.
party_matched = Abbinata
party_card_value = Carta { $n }
party_hidden = Coperta
