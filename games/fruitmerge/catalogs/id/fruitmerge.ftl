# SPDX-License-Identifier: CC-BY-SA-4.0

nav_fruitmerge = Gabung buah
fruitmerge_rules = Geser untuk membidik lalu lepaskan buah. Buah yang sama bergabung menjadi lebih besar. Jaga tumpukan di bawah garis putus-putus.
fruitmerge_sweep = Bersihkan
