# SPDX-License-Identifier: CC-BY-SA-4.0

nav_moles = Whack-a-Mole
party_moles_rules = Tap moles of your color. Everyone plays at once; the first color to reach 30 wins. Each mole scores once. Solo play adds a computer opponent.
party_moles_race = First to 30 · Tap your color
