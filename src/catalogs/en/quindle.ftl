# SPDX-License-Identifier: CC-BY-SA-4.0

app_title = { $title }
settings_sound = Sound & haptics
settings_sound_footer = A game's own Sounds and Vibrations switches start at these the first time it opens. Change them in that game's pause menu to set it apart.
settings_records = Records
settings_reset_records = Reset all records
settings_reset_records_caption = Best scores, best times, and games won, in every game.
settings_reset_records_confirm = Every game's best scores, best times, and games won go back to zero. They are kept only on this device and cannot be restored.
permission_ohos_permission_ACCELEROMETER = Charades reads the phone's tilt to score a nod.
settings_general = General
home_player_count = Players: { $n }
