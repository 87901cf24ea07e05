# SPDX-License-Identifier: CC-BY-SA-4.0

app_title = { $title }
settings_sound = Som e vibração
settings_sound_footer = As chaves de Sons e Vibração de cada jogo começam com estes valores na primeira vez que ele abre. Altere-as no menu de pausa do jogo para ajustá-lo à parte.
settings_records = Recordes
settings_reset_records = Redefinir todos os recordes
settings_reset_records_caption = Melhores pontuações, melhores tempos e partidas vencidas, em todos os jogos.
settings_reset_records_confirm = As melhores pontuações, os melhores tempos e as partidas vencidas de todos os jogos voltam a zero. Eles ficam guardados só neste dispositivo e não podem ser restaurados.
permission_ohos_permission_ACCELEROMETER = Mímica lê a inclinação do telefone para contar um aceno de cabeça.
settings_general = Geral
home_player_count = Jogadores: { $n }
