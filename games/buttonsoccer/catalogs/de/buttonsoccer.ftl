# SPDX-License-Identifier: CC-BY-SA-4.0

nav_buttonsoccer = Button-Fußball
buttonsoccer_rules = Ziehe eine Scheibe zurück und lasse sie zum Schießen los. Nach dem Stillstand aller Figuren wechselt der Zug. Drei Tore gewinnen.
