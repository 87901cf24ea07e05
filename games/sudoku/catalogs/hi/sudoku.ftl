# SPDX-License-Identifier: CC-BY-SA-4.0

nav_sudoku = सुडोकू
su_undo = पूर्ववत
su_redo = फिर से करें
su_checkpoint = चेकपॉइंट
su_commit = पक्का करें
su_revert = वापस जाएँ
su_notes = नोट्स
su_notes_on = नोट्स ✓
su_hint = संकेत
su_hint_n = संकेत ({ $n })
su_hint_unlimited = संकेत (∞)
su_expert = विशेषज्ञ
su_detail_easy = 46 दिए गए अंक • असीमित संकेत
su_detail_medium = 36 दिए गए अंक • 3 संकेत
su_detail_hard = 30 दिए गए अंक • कोई संकेत नहीं
su_detail_expert = 26 दिए गए अंक • कोई संकेत नहीं • समान अंक हाइलाइट नहीं होते
