# SPDX-License-Identifier: CC-BY-SA-4.0

nav_snakes = Snakes
arena_snakes_rules = Steer with your corner joystick. Your snake grows a new body segment with each beat, faster as the round progresses. Cross an edge to appear on the opposite side. Avoid other snakes’ heads and bodies; you can cross your own tail. The last snake alive wins. Solo play adds a computer opponent.
arena_alive = In
