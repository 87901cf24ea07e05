# SPDX-License-Identifier: CC-BY-SA-4.0

nav_mines = Mines
mi_mines_left = Mines
mi_time = Time
mi_flag_mode = Flag Mode
mi_flag_mode_a11y = Flag mode: a tap plants a flag
mi_board_a11y = Mines board
mi_choose = Choose a Board
mi_easy = Easy
mi_medium = Medium
mi_hard = Hard
mi_board_detail = { $cols } × { $rows } · { NUMBER($mines) ->
    [one] { $mines } mine
   *[other] { $mines } mines
}
mi_swept = SWEPT!
mi_boom = BOOM!
mi_try_again = Try Again
mi_best_time = Best Time
mi_new_best = New Best Time!
mi_records = Records
mi_record_line = Won { $won } of { $played }
mi_reset_records = Reset Records
mi_reset_records_title = Reset Records?
mi_reset_records_message = This will permanently reset every Mines best time and game count.
mi_help_intro = Every board hides mines. Uncover every square that isn't one, and the board is swept.
mi_help_play = How to play
mi_help_play_1 = • Tap a square to uncover it. **Your first tap is always safe**, and it opens a clearing to start from.
mi_help_play_2 = • A number says how many mines touch that square, counting diagonals. An empty square opens everything around it.
mi_help_play_3 = • **Hold a square** to plant a flag where you think a mine is, or turn on **Flag Mode** and tap. Hold a flag to take it back.
mi_help_play_4 = • Tap a number that already has all its flags and the rest of its neighbors open at once. It's quick, and it's wrong if a flag is.
mi_help_keys = Keyboard
mi_help_keys_1 = • The arrow keys move the pointer, **Space** or **Return** uncovers, and **F** plants or lifts a flag.
