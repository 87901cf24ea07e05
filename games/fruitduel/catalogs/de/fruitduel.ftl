# SPDX-License-Identifier: CC-BY-SA-4.0

nav_fruitduel = Fruchtduell
fruitduel_rules = Tippe auf deinen farbigen Knopf, wenn eine Frucht erscheint. Die erste Klinge, die sie zerschneidet, erhält einen Punkt. Meide Geschenk, Blume und Strandball: Nach einem Fehlversuch kehrt dein Schwert langsamer zurück. Wer zuerst 10 Punkte hat, gewinnt. Spiele allein gegen den Computer oder mit bis zu vier Personen.
