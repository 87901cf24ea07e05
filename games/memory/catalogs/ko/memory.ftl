# SPDX-License-Identifier: CC-BY-SA-4.0

nav_memory = 짝 맞추기
party_memory_rules = 카드 두 장을 뒤집으세요. 같은 그림이면 짝을 얻고 한 번 더 합니다. 다른 그림이면 차례가 넘어갑니다. 열다섯 쌍을 모두 모으면 끝나고, 가장 많이 모은 사람이 이깁니다. 혼자 하면 컴퓨터와 겨룹니다.
party_matched = 짝 맞춤
party_card_value = 카드 { $n }
party_hidden = 뒤집힘
