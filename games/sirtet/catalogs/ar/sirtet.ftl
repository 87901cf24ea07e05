# SPDX-License-Identifier: CC-BY-SA-4.0

nav_sirtet = Sirtet
st_level = المستوى
st_lines = الصفوف
st_next = التالية
st_next_a11y = القطعة التالية
st_clear_single = صف واحد
st_clear_double = صفّان
st_clear_triple = ثلاثة صفوف
st_clear_sirtet = SIRTET!
st_game_over = انتهت اللعبة
st_help_intro = كدّس القطع المتساقطة وأزل الصفوف المكتملة قبل أن تمتلئ البئر.
st_help_play = طريقة اللعب
st_help_play_1 = • **اسحب يمينًا أو يسارًا** لتحريك القطعة المتساقطة؛ وعلى لوحة المفاتيح تحرّكها مفاتيح الأسهم.
st_help_play_2 = • **انقر** لتدوير القطعة.
st_help_play_3 = • **اسحب لأسفل** لتسقط القطعة أسرع.
st_help_lines = إزالة الصفوف
st_help_lines_1 = • املأ صفًا أفقيًا كاملًا لإزالته.
st_help_lines_2 = • إزالة **عدة صفوف دفعة واحدة** تمنحك نقاطًا إضافية، وأربعة صفوف معًا هي أكبر مكافأة.
st_help_levels = المستويات والسرعة
st_help_levels_1 = تزداد سرعة اللعبة كلما أزلت صفوفًا، وفي المستويات الأعلى تسقط القطع أسرع.
st_help_over_1 = تنتهي اللعبة عندما لا تعود القطعة الجديدة قادرة على دخول البئر.
