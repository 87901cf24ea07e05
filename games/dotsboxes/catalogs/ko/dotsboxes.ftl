# SPDX-License-Identifier: CC-BY-SA-4.0

nav_dotsboxes = 점과 상자
dotsboxes_rules = 두 점 사이의 빈 선을 탭하세요. 상자를 완성하면 그 상자를 차지하고 한 번 더 둡니다. 상자를 가장 많이 차지한 사람이 이깁니다.
