# SPDX-License-Identifier: CC-BY-SA-4.0

nav_samething = 같은 그림 찾기
samething_rules = 카드마다 그림이 여덟 개 있어요. 두 카드에 모두 있는 그림은 하나뿐이에요. 내 카드에서 그 그림을 누르면 점수를 얻고 새 카드가 나와요. 잘못 누르면 상대가 1점을 얻어요. 먼저 10점을 얻으면 이겨요.
