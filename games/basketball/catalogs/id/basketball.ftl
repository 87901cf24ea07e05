# SPDX-License-Identifier: CC-BY-SA-4.0

nav_basketball = Ring Basket
basketball_swipe = Usap bola ke arah ring
basketball_board = Lapangan basket
basketball_rules = Usap bola ke atas ke arah ring untuk menembak. Arah dan kecepatan usapan menentukan tembakanmu. Cetak angka sebanyak mungkin dalam 30 detik per pemain, atau 45 detik jika bermain sendiri. Waktu mulai berjalan saat tembakan pertamamu. Lapangan berputar untuk pemain di sisi seberang; bola yang masih melayang tetap bisa masuk setelah waktu habis.
basketball_point = +1
