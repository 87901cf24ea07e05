# SPDX-License-Identifier: CC-BY-SA-4.0

nav_sirtet = Sirtet
st_level = Level
st_lines = Baris
st_next = Berikutnya
st_next_a11y = Balok berikutnya
st_clear_single = SATU
st_clear_double = DUA
st_clear_triple = TIGA
st_clear_sirtet = SIRTET!
st_game_over = Permainan Selesai
st_help_intro = Tumpuk balok yang jatuh dan hapus baris yang penuh sebelum sumurnya penuh.
st_help_play = Cara bermain
st_help_play_1 = • **Geser ke kiri atau kanan** untuk memindahkan balok yang jatuh; dengan keyboard, gunakan tombol panah.
st_help_play_2 = • **Ketuk** untuk memutar balok.
st_help_play_3 = • **Geser ke bawah** agar balok jatuh lebih cepat.
st_help_lines = Menghapus baris
st_help_lines_1 = • Isi penuh satu baris mendatar untuk menghapusnya.
st_help_lines_2 = • Menghapus **beberapa baris sekaligus** memberi poin tambahan. Empat sekaligus adalah hadiah terbesar.
st_help_levels = Level dan kecepatan
st_help_levels_1 = Permainan makin cepat seiring baris yang kamu hapus. Di level yang lebih tinggi, balok jatuh lebih cepat.
st_help_over_1 = Permainan berakhir saat balok baru tidak bisa lagi masuk ke sumur.
