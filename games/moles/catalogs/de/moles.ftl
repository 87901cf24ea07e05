# SPDX-License-Identifier: CC-BY-SA-4.0

nav_moles = Hau den Maulwurf
party_moles_rules = Tippe auf die Maulwürfe in deiner Farbe. Alle spielen gleichzeitig; die erste Farbe mit 30 Punkten gewinnt. Jeder Maulwurf zählt nur einmal. Allein spielst du gegen den Computer.
party_moles_race = Wer zuerst 30 hat · Tippe auf deine Farbe
