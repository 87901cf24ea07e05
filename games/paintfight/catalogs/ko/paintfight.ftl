# SPDX-License-Identifier: CC-BY-SA-4.0

nav_paintfight = 물감 싸움
arena_paint_rules = 45초 동안 상대보다 경기장을 더 넓게 칠하세요. 모서리의 조이스틱을 누르고 있으면 움직이고, 놓으면 멈춥니다. 상대의 색을 덮어 칠하고 번개를 모으면 속도가 빨라집니다. 별을 먹으면 넓은 영역이 내 색으로 물듭니다. 가장 넓게 칠한 사람이 이깁니다. 혼자 하면 컴퓨터와 대결합니다.
arena_remaining = { $seconds }초 남음
