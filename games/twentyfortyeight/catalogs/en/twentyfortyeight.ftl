# SPDX-License-Identifier: CC-BY-SA-4.0

nav_2048 = 2048
tf_game_over = Game Over
tf_keep_going = Keep Going
tf_won_title = 2048!
tf_easy = Easy
tf_normal = Normal
tf_hard = Hard
tf_detail_easy = Only 2s spawn. 3 undos per game.
tf_detail_normal = Classic rules. 90% twos, 10% fours.
tf_detail_hard = 20% fours. Two tiles spawn per move.
tf_undo = Undo ({ $n })
tf_undo_a11y = Undo the last move
tf_won_message = You made the 2048 tile. Keep going for a higher score?
tf_help_intro = Combine matching tiles on a 4×4 grid to reach the **2048** tile.
tf_help_play = How to play
tf_help_play_1 = • **Swipe** up, down, left, or right to slide every tile that way; on a keyboard, use the arrow keys.
tf_help_play_2 = • When two tiles with the **same number** collide, they merge into one tile with their **sum**.
tf_help_play_3 = • After every move, a new **2** (or sometimes **4**) appears on a random empty cell.
tf_help_goal = Goal
tf_help_goal_1 = Create a **2048** tile to win. After winning, you can keep going for a higher score.
tf_help_over_1 = The game ends when the board is full and no two adjacent tiles match.
tf_help_tips = Tips
tf_help_tips_1 = • Pick a corner and keep your largest tile parked there.
tf_help_tips_2 = • Build merges in a single direction so smaller tiles line up underneath your big one.
tf_help_tips_3 = • On Easy, **undo** is available. Use it to recover from a mistake.
