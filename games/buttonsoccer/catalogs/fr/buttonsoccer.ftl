# SPDX-License-Identifier: CC-BY-SA-4.0

nav_buttonsoccer = Football à boutons
buttonsoccer_rules = Tirez un palet en arrière puis relâchez pour tirer. Le tour change quand toutes les pièces sont immobiles. Trois buts pour gagner.
