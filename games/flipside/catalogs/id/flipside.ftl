# SPDX-License-Identifier: CC-BY-SA-4.0

nav_flipside = Flipside
fs_black = Hitam
fs_white = Putih
fs_black_turn = Giliran Hitam
fs_white_turn = Giliran Putih
fs_thinking = Putih sedang berpikir…
fs_passed = Pihak lain tidak bisa bergerak — lewat. { $turn }
fs_black_wins = Hitam menang!
fs_white_wins = Putih menang!
fs_draw = Seri!
fs_final_score = Hitam { $black } · Putih { $white }
fs_board_hint = Titik menandai langkah yang sah. Titik emas menandai langkah terakhir.
fs_board_a11y = Papan Flipside. Pilih kotak dengan tombol panah dan tekan Enter untuk menaruh keping.
fs_mode = Lawan
fs_solo = Komputer
fs_start = Mulai permainan
fs_help_rules = Hitam jalan lebih dulu. Taruh keping di kotak bertitik untuk mengapit sederet keping lawan di antara keping itu dan salah satu kepingmu. Setiap keping yang terapit berbalik ke warnamu, secara mendatar, tegak, atau diagonal.
fs_help_pass = Jika kamu tidak punya langkah sah, giliranmu otomatis dilewati. Jika kedua pihak tidak bisa bergerak, permainan berakhir—meski masih ada kotak kosong. Pihak dengan keping terbanyak menang.
fs_help_solo = Main sebagai Hitam melawan komputer, atau pilih Dua pemain di Permainan Baru untuk berbagi papan. Mudah bermain acak; Sedang dan Sulit berpikir ke depan. Keping di sudut tidak bisa dibalik: rebut sudutnya!
fs_help_keys = Ketuk kotak bertitik untuk bermain. Dengan keyboard, geser bingkai emas dengan tombol panah lalu tekan Spasi atau Enter untuk menaruh keping. Tekan P atau Escape untuk jeda. Permainan disimpan saat kamu keluar; jeda juga menghentikan komputer dan animasi.
fs_selection = { $column }{ $row }: { $state }
fs_legal = Langkah sah
fs_empty = Kosong
