# SPDX-License-Identifier: CC-BY-SA-4.0

nav_paintfight = Paint Fight
arena_paint_rules = Paint more of the arena than your opponents in 45 seconds. Hold your corner joystick to move; release to stop. Paint over rival colors and collect lightning bolts for a speed boost. Star pickups splash a large area in your color. The largest painted area wins. In solo play, you face the computer.
arena_remaining = { $seconds } s remaining
