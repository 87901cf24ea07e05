# SPDX-License-Identifier: CC-BY-SA-4.0

# The levels' names.
mt_classic = Klasik
mt_corners = Sudut
mt_bridges = Jembatan
mt_diamond = Berlian
mt_windows = Jendela
mt_mixed = Campuran

# What a level still needs, listed under the score.
mt_need_points = { $n } poin
mt_need_circles = { $n } lingkaran merah
mt_need_layers = { $n } lapisan es

# The candy themes.
mt_theme_jewels = Gemerlap Permata
mt_theme_stones = Batu Laut

# The screen.
nav_matchthree = Cocokkan Tiga
mt_moves = Sisa langkah
mt_goals = Target
mt_goal_score_name = Skor
mt_goal_collect_name = Lingkaran merah
mt_goal_frost_name = Lapisan es
mt_goal_count = { $have } / { $need }
mt_goals_complete = Semua target tercapai!
mt_still_needed = Masih perlu: { $list }
mt_score_not_enough = Skor tercapai! Untuk menang masih perlu: { $list }
mt_moves_low = Sisa { $n } langkah lagi!
mt_swap_hint = Tukar dua tetangga untuk mencocokkan tiga atau lebih
mt_shuffling = Tidak ada langkah. Mengocok ulang…
mt_matching = Mencocokkan…
mt_cascade = Beruntun ×{ $n }
mt_hint = Petunjuk
mt_levels = Level
mt_board_a11y = Papan Cocokkan Tiga. Tombol panah menggerakkan kursor; Enter memilih atau menukar; H menunjukkan pertukaran yang sah.

# The cards.
mt_retry = Ulangi level
mt_map_intro = Selesaikan setiap level untuk membuka level berikutnya.
mt_locked = Terkunci
mt_reduced = Kurangi gerakan
mt_theme = Tema
mt_win = Level selesai
mt_complete = Semua level selesai
mt_out = Langkah habis
mt_win_detail = Skormu sudah disimpan. Lanjutkan kapan saja.
mt_complete_detail = Kamu bisa mengulang level mana pun untuk memperbaiki skor dan bintangmu.
mt_retry_detail = Coba lagi untuk menyelesaikan target yang tersisa.
mt_next = Level berikutnya
mt_help_swap = Tahan dan seret permata untuk melihat pertukaran. Coba tetangga yang berbeda, lalu lepaskan untuk menukar. Seret kembali ke kotak awal untuk membatalkan. Kamu juga bisa mengetuk dua tetangga. Cocokkan tiga atau lebih bentuk yang sama; rangkaian beruntun menambah skor. Pertukaran tanpa kecocokan tidak memakan langkah.
mt_help_special_title = Kepingan khusus
mt_help_special = Cocokkan empat untuk kepingan bergaris yang membersihkan baris atau kolomnya. Bentuk T atau L membuat kepingan ledak yang membersihkan area 3 × 3. Cocokkan lima sebaris untuk joker: tukar dengan kepingan apa pun untuk membersihkan warna itu.
mt_help_combo = Gabungkan dua kepingan khusus untuk pembersihan lebih besar. Dua bergaris membersihkan silang; kombinasi ledak membersihkan tiga baris dan tiga kolom. Joker dengan kepingan khusus mengubah semua kepingan warna itu menjadi khusus. Dua joker membersihkan seluruh papan.
mt_help_goals = Setiap level menampilkan targetnya di bawah skor: capai skor target, dan di level berikutnya kumpulkan juga lingkaran merah atau pecahkan lapisan es di bawah kepingan. Kamu hanya menang jika semua target tercapai sebelum langkah habis; skor tinggi saja tidak cukup. Lapisan ganda perlu dua pukulan. Lubang membagi papan menjadi jalur jatuh yang terpisah. Selesaikan dengan sisa 10 langkah untuk tiga bintang, atau 5 untuk dua. Level yang selesai bisa dimainkan ulang.
mt_help_keys = Gunakan panah dan Enter untuk memilih dan menukar. H menyorot pertukaran yang sah; Enter memainkannya. Jeda membuka pengaturan, aturan, dan ulangi. Suara, getaran, dan pengurangan gerakan bisa diatur. Papan dan kemajuanmu tersimpan otomatis.
