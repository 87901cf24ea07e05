# SPDX-License-Identifier: CC-BY-SA-4.0

nav_basketball = Basketball Hoops
basketball_swipe = Swipe the ball toward the hoop
basketball_board = Basketball court
basketball_rules = Swipe a ball upward toward the basket to shoot. Aim and swipe speed control your shot. Score as many baskets as possible in 30 seconds per player, or 45 seconds solo. The timer starts with your first shot. The court flips for players on the opposite side; balls already in flight can still score after time expires.
basketball_point = +1
