# SPDX-License-Identifier: CC-BY-SA-4.0

app_title = { $title }
settings_sound = 소리 및 진동
settings_sound_footer = 각 게임의 소리 및 진동 스위치는 처음 열 때 이 설정으로 시작합니다. 따로 설정하려면 해당 게임의 일시 정지 메뉴에서 바꾸세요.
settings_records = 기록
settings_reset_records = 모든 기록 초기화
settings_reset_records_caption = 모든 게임의 최고 점수, 최고 시간, 승리한 게임.
settings_reset_records_confirm = 모든 게임의 최고 점수, 최고 시간, 승리한 게임이 0으로 돌아갑니다. 기록은 이 기기에만 저장되며 복원할 수 없습니다.
permission_ohos_permission_ACCELEROMETER = 몸으로 말해요는 고개 끄덕임을 세기 위해 휴대폰의 기울기를 읽습니다.
settings_general = 일반
home_player_count = 플레이어: { $n }
