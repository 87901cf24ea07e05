# SPDX-License-Identifier: CC-BY-SA-4.0

nav_snakes = Schlangen
arena_snakes_rules = Steuere mit dem Joystick in deiner Ecke. Mit jedem Takt wächst deine Schlange um ein Glied, und die Takte werden im Lauf der Runde schneller. Wer über einen Rand fährt, taucht auf der gegenüberliegenden Seite wieder auf. Weiche den Köpfen und Körpern der anderen Schlangen aus; über deinen eigenen Schwanz darfst du fahren. Die letzte Schlange im Spiel gewinnt. Allein spielst du gegen den Computer.
arena_alive = Dabei
