# SPDX-License-Identifier: CC-BY-SA-4.0

nav_pool = Biliar
arena_pool_rules = Pemain 1 memainkan bola polos (1–7), kursi lainnya bola bergaris (9–15). Masukkan ketujuh bolamu, lalu bola hitam nomor 8 untuk menang. Jika memasukkan bolamu sendiri, kamu menembak lagi; jika tidak, giliran berpindah. Memasukkan bola hitam sebelum ketujuh bolamu habis, atau bersama bola putih, membuatmu kalah. Bola putih yang masuk kembali ke meja untuk pemain berikutnya.
arena_pool_controls = Tarik mundur dari bola putih untuk membidik, lalu lepaskan untuk menembak. Makin panjang tarikan, makin kuat pukulannya. Garis bantu menunjukkan arah tembakan. Gunakan jari, mouse, atau trackpad. Jeda untuk mengganti pemain atau mulai ulang.
arena_rolling = Bola bergulir…
arena_pool_solids = Polos · 1–7
arena_pool_stripes = Bergaris · 9–15
