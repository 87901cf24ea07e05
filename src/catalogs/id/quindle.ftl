# SPDX-License-Identifier: CC-BY-SA-4.0

app_title = { $title }
settings_sound = Suara & getaran
settings_sound_footer = Sakelar Suara dan Getaran milik setiap permainan dimulai dengan pengaturan ini saat pertama kali dibuka. Ubah di menu jeda permainan itu untuk membedakannya.
settings_records = Rekor
settings_reset_records = Atur ulang semua rekor
settings_reset_records_caption = Skor terbaik, waktu terbaik, dan permainan yang dimenangkan, di setiap permainan.
settings_reset_records_confirm = Skor terbaik, waktu terbaik, dan permainan yang dimenangkan di setiap permainan kembali ke nol. Semuanya hanya disimpan di perangkat ini dan tidak dapat dipulihkan.
permission_ohos_permission_ACCELEROMETER = Tebak Gaya membaca kemiringan ponsel untuk menghitung anggukan.
settings_general = Umum
home_player_count = Pemain: { $n }
