# SPDX-License-Identifier: CC-BY-SA-4.0

nav_sirtet = Sirtet
st_level = Level
st_lines = Lines
st_next = Next
st_next_a11y = Next piece
st_clear_single = SINGLE
st_clear_double = DOUBLE
st_clear_triple = TRIPLE
st_clear_sirtet = SIRTET!
st_game_over = Game Over
st_help_intro = Stack the falling pieces and clear complete rows before the well fills up.
st_help_play = How to play
st_help_play_1 = • **Drag left or right** to move the falling piece; on a keyboard, the arrow keys move it.
st_help_play_2 = • **Tap** to rotate the piece.
st_help_play_3 = • **Drag down** to drop the piece faster.
st_help_lines = Clearing lines
st_help_lines_1 = • Fill a complete horizontal row to clear it.
st_help_lines_2 = • Clearing **several lines at once** scores extra. Four at a time is the biggest reward.
st_help_levels = Levels and speed
st_help_levels_1 = The game speeds up as you clear lines. Higher levels drop pieces faster.
st_help_over_1 = The game ends when a new piece can no longer enter the well.
