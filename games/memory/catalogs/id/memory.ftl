# SPDX-License-Identifier: CC-BY-SA-4.0

nav_memory = Memori
party_memory_rules = Buka dua kartu. Jika gambarnya sama, kamu mendapat pasangan itu dan main lagi. Jika berbeda, giliran berpindah. Kumpulkan kelima belas pasangan; yang paling banyak menang. Jika main sendiri, kamu melawan komputer.
party_matched = Berpasangan
party_card_value = Kartu { $n }
party_hidden = Tertutup
