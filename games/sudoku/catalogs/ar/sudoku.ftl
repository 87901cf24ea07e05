# SPDX-License-Identifier: CC-BY-SA-4.0

nav_sudoku = سودوكو
su_undo = تراجع
su_redo = إعادة
su_checkpoint = نقطة حفظ
su_commit = اعتماد
su_revert = استرجاع
su_notes = ملاحظات
su_notes_on = ملاحظات ✓
su_hint = تلميح
su_hint_n = تلميح ({ $n })
su_hint_unlimited = تلميح (∞)
su_expert = خبير
su_detail_easy = 46 رقمًا ظاهرًا • تلميحات غير محدودة
su_detail_medium = 36 رقمًا ظاهرًا • 3 تلميحات
su_detail_hard = 30 رقمًا ظاهرًا • بلا تلميحات
su_detail_expert = 26 رقمًا ظاهرًا • بلا تلميحات • بلا تمييز للأرقام المتطابقة
