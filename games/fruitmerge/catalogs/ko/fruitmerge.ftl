# SPDX-License-Identifier: CC-BY-SA-4.0

nav_fruitmerge = 과일 합치기
fruitmerge_rules = 드래그로 조준하고 놓아 과일을 떨어뜨리세요. 같은 과일은 더 큰 과일로 합쳐집니다. 점선 아래로 쌓으세요.
fruitmerge_sweep = 정리
