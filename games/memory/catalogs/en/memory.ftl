# SPDX-License-Identifier: CC-BY-SA-4.0

nav_memory = Memory
party_memory_rules = Reveal two cards. Matching pictures score a pair and let you play again. A mismatch passes the turn. Collect all fifteen pairs; the most pairs wins. In solo play, you face the computer.
party_matched = Matched
party_card_value = Card { $n }
party_hidden = Face down
