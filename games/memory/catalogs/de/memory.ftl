# SPDX-License-Identifier: CC-BY-SA-4.0

nav_memory = Memory
party_memory_rules = Deck zwei Karten auf. Zeigen sie dasselbe Bild, bekommst du das Paar und bist gleich noch einmal dran. Passen sie nicht zusammen, ist der Nächste an der Reihe. Sammelt alle fünfzehn Paare – wer die meisten hat, gewinnt. Allein spielst du gegen den Computer.
party_matched = Gefunden
party_card_value = Karte { $n }
party_hidden = Verdeckt
