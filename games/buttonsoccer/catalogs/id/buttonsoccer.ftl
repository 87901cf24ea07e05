# SPDX-License-Identifier: CC-BY-SA-4.0

nav_buttonsoccer = Sepak bola kancing
buttonsoccer_rules = Tarik keping ke belakang lalu lepaskan untuk menembak. Giliran berganti setelah semua keping berhenti. Cetak tiga gol untuk menang.
