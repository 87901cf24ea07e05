# SPDX-License-Identifier: CC-BY-SA-4.0

nav_moles = 두더지 잡기
party_moles_rules = 내 색깔의 두더지를 탭하세요. 모두 동시에 플레이하며, 먼저 30점에 도달한 색이 이깁니다. 두더지 한 마리는 한 번만 점수가 됩니다. 혼자 하면 컴퓨터가 상대합니다.
party_moles_race = 먼저 30점 · 내 색을 탭하세요
