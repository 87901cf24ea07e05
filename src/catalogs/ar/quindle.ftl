# SPDX-License-Identifier: CC-BY-SA-4.0

app_title = { $title }
settings_sound = الصوت والاهتزاز
settings_sound_footer = تبدأ مفاتيح الأصوات والاهتزاز الخاصة بكل لعبة بهذه القيم عند فتحها أول مرة. غيّرها من قائمة الإيقاف المؤقت في تلك اللعبة لتمييزها.
settings_records = السجلات
settings_reset_records = إعادة ضبط كل السجلات
settings_reset_records_caption = أفضل النتائج وأفضل الأوقات والألعاب التي فزت بها، في كل لعبة.
settings_reset_records_confirm = ستعود أفضل النتائج وأفضل الأوقات والألعاب التي فزت بها في كل لعبة إلى الصفر. فهي محفوظة على هذا الجهاز فقط ولا يمكن استعادتها.
permission_ohos_permission_ACCELEROMETER = تقرأ لعبة التمثيل الصامت ميل الهاتف لاحتساب الإيماءة.
settings_general = عام
home_player_count = اللاعبون: { $n }
