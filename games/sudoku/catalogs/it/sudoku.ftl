# SPDX-License-Identifier: CC-BY-SA-4.0

nav_sudoku = Sudoku
su_undo = Annulla
su_redo = Ripeti
su_checkpoint = Punto di controllo
su_commit = Conferma
su_revert = Ripristina
su_notes = Note
su_notes_on = Note ✓
su_hint = Aiuto
su_hint_n = Aiuto ({ $n })
su_hint_unlimited = Aiuto (∞)
su_expert = Esperto
su_detail_easy = 46 numeri dati • aiuti illimitati
su_detail_medium = 36 numeri dati • 3 aiuti
su_detail_hard = 30 numeri dati • nessun aiuto
su_detail_expert = 26 numeri dati • nessun aiuto • nessuna evidenziazione dei numeri uguali
