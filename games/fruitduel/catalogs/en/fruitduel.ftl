# SPDX-License-Identifier: CC-BY-SA-4.0

nav_fruitduel = Fruit Duel
fruitduel_rules = Tap your colored button when a fruit appears. The first blade to cut it earns one point. Avoid the gift, flower, and beach ball: a wrong tap makes your sword recover slowly. First to 10 wins. Play solo against the computer or with up to four players.
