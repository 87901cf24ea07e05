# SPDX-License-Identifier: CC-BY-SA-4.0

nav_tictactoe = Крестики-нолики
party_ttt_rules = Поставьте три одинаковых знака в ряд: по горизонтали, вертикали или диагонали. Игрок 1 ставит крестики, игрок 2 — нолики. В одиночной игре ваш соперник — компьютер.
party_cross = Крестик
party_ring = Нолик
party_wins_count = Победы: { $n }
