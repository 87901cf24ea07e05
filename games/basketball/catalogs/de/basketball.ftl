# SPDX-License-Identifier: CC-BY-SA-4.0

nav_basketball = Basketball-Körbe
basketball_swipe = Wische den Ball in Richtung Korb
basketball_board = Basketballplatz
basketball_rules = Wische einen Ball nach oben zum Korb, um zu werfen. Richtung und Tempo des Wischens bestimmen deinen Wurf. Triff so viele Körbe wie möglich: 30 Sekunden pro Spieler, allein 45 Sekunden. Die Uhr startet mit deinem ersten Wurf. Für Spieler auf der gegenüberliegenden Seite dreht sich das Spielfeld; Bälle, die schon in der Luft sind, zählen auch nach Ablauf der Zeit noch.
basketball_point = +1
