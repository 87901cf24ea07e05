# SPDX-License-Identifier: CC-BY-SA-4.0

nav_impostor = المحتال
impostor_rules = مرّروا الجهاز واكشفوا كلماتكم سرًّا. أحد اللاعبين هو المحتال. تبادلوا التلميحات وتناقشوا، ثم صوّتوا معًا لكشفه.
impostor_word_for = الكلمة الخاصة بـ { $player }
impostor_hold = اضغط مطولًا للكشف
impostor_role = أنت المحتال!
impostor_discuss = النقاش
impostor_clues = بالتناوب، قولوا كلمة أو عبارة لها صلة بالكلمة السرية. دوروا من ١ إلى ٣ جولات باتجاه عقارب الساعة، ثم ناقشوا من قد يكون المحتال.
impostor_vote = التصويت
impostor_choose = قرّروا معًا من هو المحتال.
impostor_confirm = التصويت لـ { $player }؟
impostor_caught = انكشف المحتال!
impostor_escaped = فاز المحتال!
impostor_secret = الكلمة السرية
impostor_pass = مرّر الجهاز إلى { $player }
impostor_hint = إظهار الفئة للمحتال
impostor_roles = المحتالون
impostor_categories = الفئات
impostor_language = لغة الكلمات
impostor_next = الجولة التالية
impostor_content = { $text }
impostor_deck_english = English
impostor_deck_spanish = Español
impostor_deck_french = Français
impostor_deck_german = Deutsch
impostor_deck_italian = Italiano
impostor_deck_portuguese = Português
