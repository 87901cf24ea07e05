# SPDX-License-Identifier: CC-BY-SA-4.0

nav_sudoku = Sudoku
su_undo = Undo
su_redo = Redo
su_checkpoint = Checkpoint
su_commit = Commit
su_revert = Revert
su_notes = Notes
su_notes_on = Notes ✓
su_hint = Hint
su_hint_n = Hint ({ $n })
su_hint_unlimited = Hint (∞)
su_expert = Expert
su_detail_easy = 46 clues • unlimited hints
su_detail_medium = 36 clues • 3 hints
su_detail_hard = 30 clues • no hints
su_detail_expert = 26 clues • no hints • no same-number highlight
