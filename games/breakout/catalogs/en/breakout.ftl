# SPDX-License-Identifier: CC-BY-SA-4.0

nav_breakout = Breakout
bk_lives = Lives
bk_level_caption = Level
bk_tap_to_launch = TAP TO LAUNCH
bk_drag_to_move = DRAG TO MOVE PADDLE
bk_level_clear = LEVEL { $n } CLEAR!
bk_next_level = Next Level
bk_help_intro = Bounce a ball off your paddle to break every brick.
bk_help_play = How to play
bk_help_play_1 = • **Drag** anywhere on the play area to move the paddle. It rides above your finger, and a quick upward swipe smashes the ball harder.
bk_help_play_2 = • Keep the ball in play. If it falls below the paddle, you lose a life.
bk_help_play_3 = • Hit every brick to clear the level and advance. Bricks broken in quick succession multiply your score.
bk_help_powerups = Power-ups
bk_help_powerups_1 = Some bricks drop power-ups when broken. Catch them with the paddle for short-lived bonuses such as a wider paddle, a slower ball, a smashing ball that flies straight through bricks, extra balls, or an extra life.
bk_help_lives = Lives and game over
bk_help_lives_1 = You start with three lives. Lose all of them and the game ends. Clearing every brick advances you to the next, faster level, where some bricks take more than one hit.
