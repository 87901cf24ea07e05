# SPDX-License-Identifier: CC-BY-SA-4.0

nav_memory = لعبة الذاكرة
party_memory_rules = اقلب بطاقتين. إذا تطابقت الصورتان تربح الزوج وتلعب مرة أخرى، وإذا اختلفتا ينتقل الدور. اجمعوا الأزواج الخمسة عشر كلها، والفائز من يجمع أكثرها. في اللعب الفردي تواجه الكمبيوتر.
party_matched = مُطابَقة
party_card_value = البطاقة { $n }
party_hidden = مقلوبة
