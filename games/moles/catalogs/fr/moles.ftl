# SPDX-License-Identifier: CC-BY-SA-4.0

nav_moles = Tape-taupe
party_moles_rules = Tape les taupes de ta couleur. Tout le monde joue en même temps ; la première couleur à 30 points gagne. Chaque taupe ne rapporte qu’une fois. En solo, l’ordinateur joue contre toi.
party_moles_race = Le premier à 30 · Tape ta couleur
