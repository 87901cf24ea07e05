# SPDX-License-Identifier: CC-BY-SA-4.0

nav_buttonsoccer = 버튼 축구
buttonsoccer_rules = 말을 뒤로 당겼다 놓아 슛하세요. 모든 말이 멈추면 차례가 바뀝니다. 먼저 세 골을 넣으면 승리합니다.
