# SPDX-License-Identifier: CC-BY-SA-4.0

nav_flipside = Flipside
fs_black = Black
fs_white = White
fs_black_turn = Black to move
fs_white_turn = White to move
fs_thinking = White is thinking…
fs_passed = No move for the other side — pass. { $turn }
fs_black_wins = Black wins!
fs_white_wins = White wins!
fs_draw = A draw!
fs_final_score = Black { $black } · White { $white }
fs_board_hint = Dots mark legal moves. The gold dot marks the last move.
fs_board_a11y = Flipside board. Use arrow keys to select a square and Enter to place a disc.
fs_mode = Opponent
fs_solo = Computer
fs_start = Start game
fs_help_rules = Black moves first. Place a disc on a dotted square to trap a line of opposing discs between it and one of yours. Every trapped disc flips to your color, horizontally, vertically, or diagonally.
fs_help_pass = If you have no legal move, your turn passes automatically. When neither side can move, the game ends—even if squares remain empty. The side with more discs wins.
fs_help_solo = Play as Black against the computer, or choose Two players in New Game to share the board. Easy plays random legal moves; Medium and Hard look ahead. Corners cannot be flipped: try to claim them!
fs_help_keys = Tap a dotted square to play. With a keyboard, move the gold outline with the arrow keys and press Space or Enter to place a disc. Press P or Escape to pause. Games save when you leave; pause also freezes the computer and animations.
fs_selection = { $column }{ $row }: { $state }
fs_legal = Legal move
fs_empty = Empty
