# SPDX-License-Identifier: CC-BY-SA-4.0

nav_dotsboxes = Dots and Boxes
dotsboxes_rules = Tap an empty line between two dots. Complete a box to claim it and play again. Own the most boxes to win.
