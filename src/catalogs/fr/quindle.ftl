# SPDX-License-Identifier: CC-BY-SA-4.0

app_title = { $title }
settings_sound = Son et vibrations
settings_sound_footer = Les interrupteurs Sons et Vibrations propres à chaque jeu partent de ces réglages à sa première ouverture. Modifiez-les dans le menu pause du jeu pour le régler à part.
settings_records = Records
settings_reset_records = Réinitialiser tous les records
settings_reset_records_caption = Meilleurs scores, meilleurs temps et parties gagnées, dans chaque jeu.
settings_reset_records_confirm = Les meilleurs scores, meilleurs temps et parties gagnées de chaque jeu repartent à zéro. Ils ne sont conservés que sur cet appareil et ne peuvent pas être restaurés.
permission_ohos_permission_ACCELEROMETER = Charades lit l'inclinaison du téléphone pour compter un hochement de tête.
settings_general = Général
home_player_count = Joueurs : { $n }
