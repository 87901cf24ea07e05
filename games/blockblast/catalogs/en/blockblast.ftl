# SPDX-License-Identifier: CC-BY-SA-4.0

nav_blockblast = Block Blast
bb_board_a11y = Block Blast board and piece tray
bb_no_moves = No piece in the tray fits on the board.
bb_choose_difficulty = Choose Difficulty
bb_easy = Easy
bb_normal = Normal
bb_hard = Hard
bb_detail_easy = Every set of three pieces can be placed.
bb_detail_normal = Pieces usually fit. A balanced challenge.
bb_detail_hard = Random pieces. The board can run out of room.
bb_msg_perfect = PERFECT CLEAR!
bb_msg_flawless = FLAWLESS!
bb_msg_unbelievable = UNBELIEVABLE!
bb_msg_legendary = LEGENDARY!
bb_msg_unstoppable = UNSTOPPABLE!
bb_msg_amazing = Amazing!
bb_msg_incredible = Incredible!
bb_msg_spectacular = Spectacular!
bb_msg_awesome = Awesome!
bb_msg_excellent = Excellent!
bb_msg_fantastic = Fantastic!
bb_msg_great = Great!
bb_msg_smooth = Smooth!
bb_msg_slick = Slick!
bb_msg_nice = Nice!
bb_msg_good = Good!
bb_msg_sweet = Sweet!
bb_combo = Combo ×{ $n }
bb_lines = { NUMBER($n) ->
    [one] { $n } Line
   *[other] { $n } Lines
}
bb_help_intro = Fit the pieces from the tray onto the 8×8 board. Fill a whole row or column to clear it and score.
bb_help_play = How to play
bb_help_play_1 = • **Drag** a piece from the tray onto the board. Pieces never rotate, and a shadow shows where it will land.
bb_help_play_2 = • On a keyboard, press **1**, **2** or **3** to pick up a piece, move it with the **arrow keys** and press the same number again to place it. **Backspace** puts it back.
bb_help_play_3 = • When all three pieces are on the board, three new ones arrive.
bb_help_score = Scoring
bb_help_score_1 = • Every block you place scores points, and every full row or column you clear scores far more. Clearing several lines at once pays the most.
bb_help_score_2 = • Clear lines on moves close together to build a **combo**: it multiplies your points up to ×4. Three moves in a row without a clear end it.
bb_help_score_3 = • Empty the whole board for a **5,000-point** bonus.
bb_help_difficulty = Difficulty
bb_help_difficulty_1 = On **Easy** every set of three pieces can be placed, on **Normal** they usually fit, and on **Hard** they are dealt at random.
bb_help_over_1 = The game ends when none of the pieces left in the tray fits anywhere on the board.
