# SPDX-License-Identifier: CC-BY-SA-4.0

nav_breakout = Breakout
bk_lives = Nyawa
bk_level_caption = Level
bk_tap_to_launch = KETUK UNTUK MELUNCURKAN
bk_drag_to_move = SERET UNTUK MENGGESER PEMUKUL
bk_level_clear = LEVEL { $n } SELESAI!
bk_next_level = Level Berikutnya
bk_help_intro = Pantulkan bola dengan pemukulmu untuk menghancurkan semua bata.
bk_help_play = Cara bermain
bk_help_play_1 = • **Seret** di mana saja pada area permainan untuk menggeser pemukul. Pemukul berada di atas jarimu, dan usapan cepat ke atas memukul bola lebih keras.
bk_help_play_2 = • Jaga agar bola tetap dalam permainan. Jika bola jatuh melewati pemukul, kamu kehilangan satu nyawa.
bk_help_play_3 = • Kenai semua bata untuk menyelesaikan level dan maju. Bata yang dihancurkan berturut-turut dengan cepat melipatgandakan skormu.
bk_help_powerups = Power-up
bk_help_powerups_1 = Beberapa bata menjatuhkan power-up saat hancur. Tangkap dengan pemukul untuk bonus sesaat, seperti pemukul yang lebih lebar, bola yang lebih lambat, bola api yang menembus bata, bola tambahan, atau nyawa tambahan.
bk_help_lives = Nyawa dan permainan berakhir
bk_help_lives_1 = Kamu mulai dengan tiga nyawa. Jika semuanya habis, permainan berakhir. Hancurkan semua bata untuk maju ke level berikutnya yang lebih cepat, tempat beberapa bata perlu dipukul lebih dari sekali.
