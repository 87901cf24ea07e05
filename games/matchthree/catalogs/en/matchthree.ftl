# SPDX-License-Identifier: CC-BY-SA-4.0

# The levels' names.
mt_classic = Classic
mt_corners = Corners
mt_bridges = Bridges
mt_diamond = Diamond
mt_windows = Windows
mt_mixed = Mixed

# What a level still needs, listed under the score. $n comes as plain digits, shown as they
# are, like the score above; NUMBER reads them to choose the plural form.
mt_need_points = { NUMBER($n) ->
    [one] 1 point
   *[other] { $n } points
}
mt_need_circles = { NUMBER($n) ->
    [one] 1 red circle
   *[other] { $n } red circles
}
mt_need_layers = { NUMBER($n) ->
    [one] 1 ice layer
   *[other] { $n } ice layers
}

# The candy themes.
mt_theme_jewels = Be Jewelled
mt_theme_stones = Sea Stones

# The screen.
nav_matchthree = Match Three
mt_moves = Moves left
mt_goals = Goals
mt_goal_score_name = Score
mt_goal_collect_name = Red circles
mt_goal_frost_name = Ice layers
mt_goal_count = { $have } / { $need }
mt_goals_complete = All goals complete!
mt_still_needed = Still needed: { $list }
mt_score_not_enough = Score reached! Still needed to win: { $list }
mt_moves_low = { NUMBER($n) ->
    [one] Last move!
   *[other] Only { $n } moves left!
}
mt_swap_hint = Swap neighbors to match three or more
mt_shuffling = No moves available. Reshuffling…
mt_matching = Matching…
mt_cascade = Cascade ×{ $n }
mt_hint = Hint
mt_levels = Levels
mt_board_a11y = Match Three board. Arrows move the cursor; Enter selects or swaps; H shows a legal swap.

# The cards.
mt_retry = Replay level
mt_map_intro = Complete each level to unlock the next.
mt_locked = Locked
mt_reduced = Reduce motion
mt_theme = Theme
mt_win = Level complete
mt_complete = All levels complete
mt_out = Out of moves
mt_win_detail = Your score is saved. Continue when you're ready.
mt_complete_detail = You can replay any level to improve your score and star rating.
mt_retry_detail = Try again to complete the remaining objectives.
mt_next = Next level
mt_help_swap = Hold and drag a gem to preview a swap. Try different neighbors, then lift to commit. Drag back to the starting cell to cancel. You can also tap two neighbors. Match three or more of the same shape; cascades increase your score. Swaps that make no match cost nothing.
mt_help_special_title = Special pieces
mt_help_special = Match four for a striped piece that clears its row or column. A T or L creates a burst piece that clears a 3 × 3 area. Match five in a line for a wildcard: swap it with any piece to clear that color.
mt_help_combo = Combine two specials for a larger clear. Two stripes clear a cross; a burst combination clears three rows and columns. A wildcard plus a special turns every piece of that color into specials. Two wildcards clear the whole board.
mt_help_goals = Each level lists its goals under the score: reach the target score, and on later levels also collect red circles or break the ice layers beneath pieces. You win only when every goal is checked off before your moves run out; a high score alone is not enough. Double layers need two hits. Holes divide the board into separate falling lanes. Finish with 10 moves for three stars, or 5 moves for two. Completed levels can be replayed.
mt_help_keys = Use arrows and Enter to select and swap. H highlights a legal swap; Enter plays it. Pause opens settings, rules, and replay. Sounds, vibrations, and reduced motion are adjustable. Your board and progress save automatically.
