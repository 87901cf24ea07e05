# SPDX-License-Identifier: CC-BY-SA-4.0

nav_dotsboxes = Titik dan kotak
dotsboxes_rules = Ketuk garis kosong di antara dua titik. Lengkapi sebuah kotak untuk memilikinya dan jalan lagi. Pemilik kotak terbanyak menang.
