# SPDX-License-Identifier: CC-BY-SA-4.0

nav_fruitduel = Duel Buah
fruitduel_rules = Ketuk tombol berwarnamu saat buah muncul. Pedang pertama yang memotongnya mendapat satu poin. Hindari hadiah, bunga, dan bola pantai: salah ketuk membuat pedang kembali lebih lambat. Yang pertama meraih 10 poin menang. Bermain sendiri melawan komputer atau bersama hingga empat pemain.
