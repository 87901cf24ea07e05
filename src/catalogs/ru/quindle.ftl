# SPDX-License-Identifier: CC-BY-SA-4.0

app_title = { $title }
settings_sound = Звук и вибрация
settings_sound_footer = Собственные переключатели звука и вибрации в игре при первом запуске берут эти значения. Чтобы настроить игру отдельно, измените их в её меню паузы.
settings_records = Рекорды
settings_reset_records = Сбросить все рекорды
settings_reset_records_caption = Лучшие результаты, лучшее время и выигранные партии во всех играх.
settings_reset_records_confirm = Лучшие результаты, лучшее время и выигранные партии во всех играх обнулятся. Они хранятся только на этом устройстве, и восстановить их нельзя.
permission_ohos_permission_ACCELEROMETER = Шарады считывают наклон телефона, чтобы засчитать кивок.
settings_general = Общие
home_player_count = Игроки: { $n }
