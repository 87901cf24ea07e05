# SPDX-License-Identifier: CC-BY-SA-4.0

nav_minigolf = Minigolf
minigolf_rules = Zieh vom Ball nach hinten und lass los, um zu putten. Spielt abwechselnd, nutzt die Hindernisse als Bande und locht den Ball ein. Es gibt sieben Runden; wer die meisten Treffer hat, gewinnt.
