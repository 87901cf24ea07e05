# SPDX-License-Identifier: CC-BY-SA-4.0

nav_blockblast = Block Blast
bb_board_a11y = لوحة Block Blast وصينية القطع
bb_no_moves = لا توجد قطعة في الصينية تتسع لها اللوحة.
bb_choose_difficulty = اختر مستوى الصعوبة
bb_easy = سهل
bb_normal = عادي
bb_hard = صعب
bb_detail_easy = يمكن وضع كل مجموعة من ثلاث قطع.
bb_detail_normal = القطع تتسع عادةً. تحدٍّ متوازن.
bb_detail_hard = قطع عشوائية. قد تنفد المساحة في اللوحة.
bb_msg_perfect = لوحة نظيفة تمامًا!
bb_msg_flawless = بلا أخطاء!
bb_msg_unbelievable = لا يُصدَّق!
bb_msg_legendary = أسطوري!
bb_msg_unstoppable = لا يمكن إيقافك!
bb_msg_amazing = مذهل!
bb_msg_incredible = رائع جدًا!
bb_msg_spectacular = خيالي!
bb_msg_awesome = ممتاز!
bb_msg_excellent = متقن!
bb_msg_fantastic = عظيم!
bb_msg_great = رائع!
bb_msg_smooth = بسلاسة!
bb_msg_slick = براعة!
bb_msg_nice = جميل!
bb_msg_good = جيد!
bb_msg_sweet = حلو!
bb_combo = سلسلة ×{ $n }
bb_lines = { NUMBER($n) ->
    [zero] لا خطوط
    [one] خط واحد
    [two] خطان
    [few] { $n } خطوط
    [many] { $n } خطًا
   *[other] { $n } خط
}
bb_help_intro = ضع قطع الصينية على لوحة 8×8. املأ صفًا أو عمودًا كاملًا لإزالته وكسب النقاط.
bb_help_play = طريقة اللعب
bb_help_play_1 = • **اسحب** قطعة من الصينية إلى اللوحة. لا تدور القطع أبدًا، ويظهر ظل يوضح مكان نزولها.
bb_help_play_2 = • على لوحة المفاتيح، اضغط **1** أو **2** أو **3** لالتقاط قطعة، وحرّكها بـ**مفاتيح الأسهم**، ثم اضغط الرقم نفسه مرة أخرى لوضعها. مفتاح **Backspace** يعيدها إلى الصينية.
bb_help_play_3 = • عندما توضع القطع الثلاث كلها على اللوحة، تصل ثلاث قطع جديدة.
bb_help_score = النقاط
bb_help_score_1 = • كل مربع تضعه يمنحك نقاطًا، وكل صف أو عمود تزيله يمنحك أكثر بكثير. إزالة عدة خطوط دفعة واحدة هي الأعلى نقاطًا.
bb_help_score_2 = • أزل خطوطًا في حركات متقاربة لتبني **سلسلة**: تضاعف نقاطك حتى ×4. ثلاث حركات متتالية بلا إزالة تنهيها.
bb_help_score_3 = • أفرغ اللوحة بالكامل لتحصل على مكافأة **5000 نقطة**.
bb_help_difficulty = مستوى الصعوبة
bb_help_difficulty_1 = في **السهل** يمكن وضع كل مجموعة من ثلاث قطع، وفي **العادي** تتسع القطع عادةً، وفي **الصعب** توزَّع عشوائيًا.
bb_help_over_1 = تنتهي اللعبة عندما لا تتسع اللوحة لأي من القطع المتبقية في الصينية.
