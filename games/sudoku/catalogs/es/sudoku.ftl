# SPDX-License-Identifier: CC-BY-SA-4.0

nav_sudoku = Sudoku
su_undo = Deshacer
su_redo = Rehacer
su_checkpoint = Punto de control
su_commit = Confirmar
su_revert = Revertir
su_notes = Notas
su_notes_on = Notas ✓
su_hint = Pista
su_hint_n = Pista ({ $n })
su_hint_unlimited = Pista (∞)
su_expert = Experto
su_detail_easy = 46 números dados • pistas ilimitadas
su_detail_medium = 36 números dados • 3 pistas
su_detail_hard = 30 números dados • sin pistas
su_detail_expert = 26 números dados • sin pistas • sin resaltar números iguales
