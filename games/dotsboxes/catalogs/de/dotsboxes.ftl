# SPDX-License-Identifier: CC-BY-SA-4.0

nav_dotsboxes = Käsekästchen
dotsboxes_rules = Tippe auf eine freie Linie zwischen zwei Punkten. Schließt du ein Kästchen, gehört es dir und du bist gleich noch einmal dran. Wer die meisten Kästchen hat, gewinnt.
