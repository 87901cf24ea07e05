# SPDX-License-Identifier: CC-BY-SA-4.0

nav_minigolf = Mini Golf
minigolf_rules = Drag back from the ball and release to putt. Take turns, bounce off obstacles, and sink the ball. Play seven rounds; the most successful shots win.
