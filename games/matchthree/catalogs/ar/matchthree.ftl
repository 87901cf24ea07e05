# SPDX-License-Identifier: CC-BY-SA-4.0

# The levels' names.
mt_classic = كلاسيكي
mt_corners = الزوايا
mt_bridges = الجسور
mt_diamond = المعيّن
mt_windows = النوافذ
mt_mixed = منوّع

# What a level still needs, listed under the score.
mt_need_points = { $n ->
    [zero] لا نقاط
    [one] نقطة واحدة
    [two] نقطتان
    [few] { $n } نقاط
    [many] { $n } نقطة
   *[other] { $n } نقطة
}
mt_need_circles = { $n ->
    [zero] لا دوائر حمراء
    [one] دائرة حمراء واحدة
    [two] دائرتان حمراوان
    [few] { $n } دوائر حمراء
    [many] { $n } دائرة حمراء
   *[other] { $n } دائرة حمراء
}
mt_need_layers = { $n ->
    [zero] لا طبقات جليد
    [one] طبقة جليد واحدة
    [two] طبقتا جليد
    [few] { $n } طبقات جليد
    [many] { $n } طبقة جليد
   *[other] { $n } طبقة جليد
}

# The candy themes.
mt_theme_jewels = الجواهر
mt_theme_stones = الحجارة
