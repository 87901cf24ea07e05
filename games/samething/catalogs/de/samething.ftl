# SPDX-License-Identifier: CC-BY-SA-4.0

nav_samething = Doppelt gesehen
samething_rules = Jede Karte zeigt acht Bilder. Nur eins ist auf beiden zu sehen. Tippe es auf deiner eigenen Karte an, um einen Punkt zu holen – dann wird neu ausgeteilt. Tippst du daneben, bekommt dein Gegner den Punkt. Wer zuerst zehn hat, gewinnt.
