# SPDX-License-Identifier: CC-BY-SA-4.0

nav_memory = 神経衰弱
party_memory_rules = カードを2枚めくります。同じ絵ならペアを獲得して、もう一度めくれます。違う絵なら次の人の番です。15組すべてを集め、いちばん多くペアを取った人の勝ち。1人で遊ぶときはコンピューターと対戦します。
party_matched = ペア成立
party_card_value = カード{ $n }
party_hidden = 裏向き
