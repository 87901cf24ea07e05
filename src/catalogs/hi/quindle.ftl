# SPDX-License-Identifier: CC-BY-SA-4.0

app_title = { $title }
settings_sound = ध्वनि और कंपन
settings_sound_footer = किसी गेम के अपने ध्वनि और कंपन स्विच पहली बार खुलने पर इन्हीं से शुरू होते हैं। उसे अलग रखने के लिए उस गेम के विराम मेनू में इन्हें बदलें।
settings_records = रिकॉर्ड
settings_reset_records = सभी रिकॉर्ड रीसेट करें
settings_reset_records_caption = हर गेम के सर्वश्रेष्ठ स्कोर, सर्वश्रेष्ठ समय और जीते गए गेम।
settings_reset_records_confirm = हर गेम के सर्वश्रेष्ठ स्कोर, सर्वश्रेष्ठ समय और जीते गए गेम शून्य हो जाएंगे। ये केवल इसी डिवाइस पर रखे जाते हैं और वापस नहीं लाए जा सकते।
permission_ohos_permission_ACCELEROMETER = शारेड्स सिर हिलाने को गिनने के लिए फ़ोन का झुकाव पढ़ता है।
settings_general = सामान्य
home_player_count = खिलाड़ी: { $n }
