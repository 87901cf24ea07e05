# SPDX-License-Identifier: CC-BY-SA-4.0

nav_minigolf = Golf mini
minigolf_rules = Tarik ke belakang dari bola lalu lepaskan untuk memukul. Bergiliranlah, pantulkan bola dari rintangan, dan masukkan ke lubang. Mainkan tujuh ronde; yang paling banyak memasukkan bola menang.
