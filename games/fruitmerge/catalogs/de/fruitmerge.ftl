# SPDX-License-Identifier: CC-BY-SA-4.0

nav_fruitmerge = Früchte fusionieren
fruitmerge_rules = Ziehe zum Zielen und lasse eine Frucht fallen. Gleiche Früchte verschmelzen zu größeren. Halte den Stapel unter der gepunkteten Linie.
fruitmerge_sweep = Aufräumen
