# SPDX-License-Identifier: CC-BY-SA-4.0

nav_fruitduel = 과일 대결
fruitduel_rules = 과일이 나타나면 자신의 색 버튼을 누르세요. 먼저 과일을 자른 칼이 1점을 얻습니다. 선물, 꽃, 비치볼은 피하세요. 잘못 누르면 칼이 천천히 돌아옵니다. 먼저 10점을 얻으면 승리합니다. 혼자 컴퓨터와 대결하거나 최대 4명이 함께 즐기세요.
