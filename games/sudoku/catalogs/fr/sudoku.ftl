# SPDX-License-Identifier: CC-BY-SA-4.0

nav_sudoku = Sudoku
su_undo = Annuler
su_redo = Rétablir
su_checkpoint = Point de contrôle
su_commit = Valider
su_revert = Revenir
su_notes = Notes
su_notes_on = Notes ✓
su_hint = Indice
su_hint_n = Indice ({ $n })
su_hint_unlimited = Indice (∞)
su_expert = Expert
su_detail_easy = 46 chiffres donnés • indices illimités
su_detail_medium = 36 chiffres donnés • 3 indices
su_detail_hard = 30 chiffres donnés • aucun indice
su_detail_expert = 26 chiffres donnés • aucun indice • pas de surlignage des chiffres identiques
