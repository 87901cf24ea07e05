# SPDX-License-Identifier: CC-BY-SA-4.0

nav_samething = Gambar Kembar
samething_rules = Setiap kartu punya delapan gambar. Hanya satu yang ada di kedua kartu. Ketuk gambar itu di kartumu sendiri untuk mendapat poin dan kartu baru dibagikan. Salah ketuk, lawanmu yang dapat poin. Siapa yang lebih dulu mencapai sepuluh, dia menang.
