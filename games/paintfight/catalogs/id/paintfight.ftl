# SPDX-License-Identifier: CC-BY-SA-4.0

nav_paintfight = Perang Cat
arena_paint_rules = Warnai arena lebih luas daripada lawanmu dalam 45 detik. Tahan joystick di sudutmu untuk bergerak; lepaskan untuk berhenti. Timpa warna lawan dan kumpulkan petir untuk menambah kecepatan. Bintang memercikkan warnamu ke area yang luas. Area berwarna terluas menang. Saat bermain sendiri, kamu melawan komputer.
arena_remaining = Sisa { $seconds } dtk
