# SPDX-License-Identifier: CC-BY-SA-4.0

nav_minigolf = 미니 골프
minigolf_rules = 공에서 뒤로 끌었다가 놓으면 퍼팅합니다. 번갈아 치면서 장애물에 튕겨 공을 홀에 넣으세요. 일곱 라운드를 플레이하며, 가장 많이 성공한 사람이 이깁니다.
