# SPDX-License-Identifier: CC-BY-SA-4.0

nav_2048 = 2048
tf_game_over = Permainan Selesai
tf_keep_going = Lanjutkan
tf_won_title = 2048!
tf_easy = Mudah
tf_normal = Normal
tf_hard = Sulit
tf_detail_easy = Hanya angka 2 yang muncul. 3 kali urung per permainan.
tf_detail_normal = Aturan klasik. 90% angka 2, 10% angka 4.
tf_detail_hard = 20% angka 4. Dua ubin muncul tiap langkah.
tf_undo = Urungkan ({ $n })
tf_undo_a11y = Urungkan langkah terakhir
tf_won_message = Kamu berhasil membuat ubin 2048. Lanjutkan untuk skor lebih tinggi?
tf_help_intro = Gabungkan ubin yang sama di papan 4×4 hingga mencapai ubin **2048**.
tf_help_play = Cara bermain
tf_help_play_1 = • **Geser** ke atas, bawah, kiri, atau kanan untuk menggeser semua ubin ke arah itu; di keyboard, pakai tombol panah.
tf_help_play_2 = • Saat dua ubin dengan **angka sama** bertemu, keduanya bergabung menjadi satu ubin berisi **jumlahnya**.
tf_help_play_3 = • Setelah tiap langkah, angka **2** baru (kadang **4**) muncul di sel kosong acak.
tf_help_goal = Tujuan
tf_help_goal_1 = Buat ubin **2048** untuk menang. Setelah menang, kamu bisa lanjut demi skor lebih tinggi.
tf_help_over_1 = Permainan berakhir saat papan penuh dan tidak ada dua ubin bersebelahan yang sama.
tf_help_tips = Tips
tf_help_tips_1 = • Pilih satu sudut dan simpan ubin terbesarmu di sana.
tf_help_tips_2 = • Gabungkan ke satu arah saja agar ubin kecil berbaris di bawah ubin besarmu.
tf_help_tips_3 = • Di tingkat Mudah, **urungkan** tersedia. Gunakan untuk memperbaiki kesalahan.
