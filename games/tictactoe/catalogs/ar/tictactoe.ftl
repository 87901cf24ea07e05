# SPDX-License-Identifier: CC-BY-SA-4.0

nav_tictactoe = إكس أو
party_ttt_rules = ضع ثلاث علامات متطابقة في صف أو عمود أو قطر. اللاعب ١ يلعب بالإكس واللاعب ٢ بالدائرة. في اللعب الفردي تواجه الكمبيوتر.
party_cross = إكس
party_ring = دائرة
party_wins_count = مرات الفوز: { $n }
