# SPDX-License-Identifier: CC-BY-SA-4.0

nav_sudoku = Sudoku
su_undo = Desfazer
su_redo = Refazer
su_checkpoint = Ponto de controle
su_commit = Confirmar
su_revert = Reverter
su_notes = Notas
su_notes_on = Notas ✓
su_hint = Dica
su_hint_n = Dica ({ $n })
su_hint_unlimited = Dica (∞)
su_expert = Especialista
su_detail_easy = 46 números iniciais • dicas ilimitadas
su_detail_medium = 36 números iniciais • 3 dicas
su_detail_hard = 30 números iniciais • sem dicas
su_detail_expert = 26 números iniciais • sem dicas • sem destaque de números iguais
