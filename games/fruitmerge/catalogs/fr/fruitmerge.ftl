# SPDX-License-Identifier: CC-BY-SA-4.0

nav_fruitmerge = Fusion de fruits
fruitmerge_rules = Glissez pour viser puis relâchez un fruit. Les fruits identiques fusionnent en un plus gros. Gardez la pile sous la ligne pointillée.
fruitmerge_sweep = Balayer
