# SPDX-License-Identifier: CC-BY-SA-4.0
# Titles of the games whose own packages are not part of the program yet.

title_samething = एक ही बात
title_moles = छछूंदर मारो
title_snakes = सांप
title_paintfight = रंगों की लड़ाई
title_pool = पूल
title_buttonsoccer = बटन फ़ुटबॉल
title_impostor = धोखेबाज़
title_minigolf = मिनी गोल्फ़
title_fruitduel = फलों का मुकाबला
title_fruitmerge = फल मिलाओ
title_basketball = बास्केटबॉल
# A game of the route table whose package this build leaves out, and which has no title above.
title_unnamed = { $id }
