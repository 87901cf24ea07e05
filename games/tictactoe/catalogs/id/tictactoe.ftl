# SPDX-License-Identifier: CC-BY-SA-4.0

nav_tictactoe = Tik-Tak-Tok
party_ttt_rules = Tempatkan tiga tanda yang sama dalam satu baris, kolom, atau diagonal. Pemain 1 memakai silang; Pemain 2 memakai lingkaran. Saat bermain sendiri, kamu melawan komputer.
party_cross = Silang
party_ring = Lingkaran
party_wins_count = Menang: { $n }
