# SPDX-License-Identifier: CC-BY-SA-4.0

nav_pipes = Pipa
pp_moves = Putaran
pp_connected = Tersambung
pp_goal = Sambungkan setiap pipa ke sumber emas.
pp_solved = Semua tersambung!
pp_lock_mode = Mode kunci
pp_locked = Terkunci
pp_unlocked = Tidak terkunci
pp_north = atas
pp_east = kanan
pp_south = bawah
pp_west = kiri
pp_selection = Baris { $row }, kolom { $column }: { $ports }. { $state }.
pp_board_a11y = Papan pipa. Panah memilih petak, Enter memutarnya, dan L mengunci atau membuka kuncinya.
pp_size = Ukuran papan
pp_small = 5 × 5
pp_medium = 7 × 7
pp_large = 9 × 9
pp_start = Mulai teka-teki
pp_restart = Ulangi teka-teki
pp_best = Putaran tersedikit · ukuran ini
pp_help_goal = Putar petak-petak untuk menyambungkan setiap pipa ke sumber emas di tengah. Pipa yang tersambung menyala toska. Setiap ujung pipa harus bertemu pipa lain; tidak boleh ada yang mengarah ke luar papan.
pp_help_controls = Ketuk petak untuk memutarnya seperempat putaran searah jarum jam. Ujung, belokan, pipa lurus, dan cabang semuanya bagian dari satu jaringan. Setiap teka-teki punya jawaban. Gelombang cahaya merayakan saat seluruh jaringan tersambung.
pp_help_locks = Nyalakan Mode kunci, lalu ketuk petak untuk mengunci atau membuka kuncinya. Gembok menjaga petak agar tidak berputar. Matikan Mode kunci untuk kembali memutar. Ulangi teka-teki mengembalikan acakan awal serta menghapus kunci dan jumlah putaranmu.
pp_help_keys = Dengan papan ketik, gunakan panah untuk memilih petak, Spasi atau Enter untuk memutarnya, dan L untuk mengunci atau membuka kuncinya. Tekan P atau Escape untuk jeda. Kemajuan disimpan saat kamu keluar. Pilih papan 5 × 5, 7 × 7, atau 9 × 9 di Permainan baru.
