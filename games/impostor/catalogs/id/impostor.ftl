# SPDX-License-Identifier: CC-BY-SA-4.0

nav_impostor = Penipu
impostor_rules = Oper perangkat dan lihat katamu diam-diam. Salah satu pemain adalah penipu. Beri petunjuk, berdiskusi, lalu pilih bersama untuk membongkar penipu.
impostor_word_for = Kata untuk { $player }
impostor_hold = Tahan untuk melihat
impostor_role = Kamu penipunya!
impostor_discuss = Diskusi
impostor_clues = Secara bergiliran, sebutkan satu kata atau frasa yang berkaitan dengan kata rahasia. Berputarlah searah jarum jam 1–3 kali, lalu diskusikan siapa yang mungkin penipunya.
impostor_vote = Pilih
impostor_choose = Putuskan bersama siapa penipunya.
impostor_confirm = Pilih { $player }?
impostor_caught = Penipu terbongkar!
impostor_escaped = Penipu menang!
impostor_secret = Kata rahasia
impostor_pass = Berikan ke { $player }
impostor_hint = Tampilkan kategori ke penipu
impostor_roles = Penipu
impostor_categories = Kategori
impostor_language = Bahasa kata
impostor_next = Ronde berikutnya
impostor_content = { $text }
impostor_deck_english = English
impostor_deck_spanish = Español
impostor_deck_french = Français
impostor_deck_german = Deutsch
impostor_deck_italian = Italiano
impostor_deck_portuguese = Português
