# SPDX-License-Identifier: CC-BY-SA-4.0

nav_sudoku = Sudoku
su_undo = Urungkan
su_redo = Ulangi
su_checkpoint = Titik simpan
su_commit = Terapkan
su_revert = Kembalikan
su_notes = Catatan
su_notes_on = Catatan ✓
su_hint = Petunjuk
su_hint_n = Petunjuk ({ $n })
su_hint_unlimited = Petunjuk (∞)
su_expert = Ahli
su_detail_easy = 46 angka awal • petunjuk tak terbatas
su_detail_medium = 36 angka awal • 3 petunjuk
su_detail_hard = 30 angka awal • tanpa petunjuk
su_detail_expert = 26 angka awal • tanpa petunjuk • tanpa sorotan angka yang sama
