# SPDX-License-Identifier: CC-BY-SA-4.0

nav_samething = Same Thing
samething_rules = Each card has eight pictures. Only one appears on both. Tap it on your own card to score and deal again. A wrong tap gives your opponent a point. First to ten wins.
