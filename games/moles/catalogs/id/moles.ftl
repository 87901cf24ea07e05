# SPDX-License-Identifier: CC-BY-SA-4.0

nav_moles = Pukul Tikus Tanah
party_moles_rules = Ketuk tikus tanah berwarna milikmu. Semua bermain bersamaan; warna pertama yang mencapai 30 menang. Setiap tikus tanah hanya dihitung sekali. Jika bermain sendiri, komputer menjadi lawanmu.
party_moles_race = Pertama capai 30 · Ketuk warnamu
