# SPDX-License-Identifier: CC-BY-SA-4.0

nav_pool = Pool
arena_pool_rules = Player 1 plays the solids (1–7), the other seat the stripes (9–15). Pocket all seven of your balls, then the black 8-ball to win. Sink one of your own and you shoot again; otherwise the turn passes. Pocketing the black before your seven are down, or together with the cue ball, loses the game. A pocketed cue ball comes back on the table for the next player.
arena_pool_controls = Drag back from the cue ball to aim, then release to shoot. A longer drag gives more power. The guide shows the shot direction. Use a finger, mouse, or trackpad. Pause to change players or restart.
arena_rolling = Balls rolling…
arena_pool_solids = Solids · 1–7
arena_pool_stripes = Stripes · 9–15
