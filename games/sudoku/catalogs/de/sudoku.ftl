# SPDX-License-Identifier: CC-BY-SA-4.0

nav_sudoku = Sudoku
su_undo = Rückgängig
su_redo = Wiederholen
su_checkpoint = Zwischenstand
su_commit = Übernehmen
su_revert = Verwerfen
su_notes = Notizen
su_notes_on = Notizen ✓
su_hint = Tipp
su_hint_n = Tipp ({ $n })
su_hint_unlimited = Tipp (∞)
su_expert = Experte
su_detail_easy = 46 Vorgaben • unbegrenzte Tipps
su_detail_medium = 36 Vorgaben • 3 Tipps
su_detail_hard = 30 Vorgaben • keine Tipps
su_detail_expert = 26 Vorgaben • keine Tipps • keine Hervorhebung gleicher Zahlen
