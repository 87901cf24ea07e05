# SPDX-License-Identifier: CC-BY-SA-4.0

nav_moles = Acchiappa la talpa
party_moles_rules = Tocca le talpe del tuo colore. Tutti giocano insieme; vince il primo colore che arriva a 30. Ogni talpa vale una sola volta. Se giochi da solo, sfidi il computer.
party_moles_race = Il primo a 30 · Tocca il tuo colore
