# SPDX-License-Identifier: CC-BY-SA-4.0

nav_tictactoe = टिक-टैक-टो
party_ttt_rules = एक ही तरह के तीन निशान किसी पंक्ति, स्तंभ या विकर्ण में लगाएँ। खिलाड़ी 1 का निशान क्रॉस है और खिलाड़ी 2 का गोला। अकेले खेलने पर आपका मुकाबला कंप्यूटर से होगा।
party_cross = क्रॉस
party_ring = गोला
party_wins_count = जीत: { $n }
