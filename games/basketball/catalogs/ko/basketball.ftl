# SPDX-License-Identifier: CC-BY-SA-4.0

nav_basketball = 농구 골대
basketball_swipe = 공을 골대 쪽으로 밀어 올리세요
basketball_board = 농구 코트
basketball_rules = 공을 위쪽 골대를 향해 밀어 올려 슛하세요. 미는 방향과 속도가 슛을 결정합니다. 한 사람당 30초, 혼자 할 때는 45초 동안 최대한 많이 넣으세요. 타이머는 첫 슛과 함께 시작됩니다. 맞은편에 앉은 플레이어 차례에는 코트가 뒤집히고, 이미 날아가는 공은 시간이 끝난 뒤에도 점수가 됩니다.
basketball_point = +1
