# SPDX-License-Identifier: CC-BY-SA-4.0

nav_breakout = 벽돌 깨기
bk_lives = 목숨
bk_level_caption = 레벨
bk_tap_to_launch = 탭하여 발사
bk_drag_to_move = 드래그하여 패들 이동
bk_level_clear = 레벨 { $n } 클리어!
bk_next_level = 다음 레벨
bk_help_intro = 패들로 공을 튕겨 모든 벽돌을 깨세요.
bk_help_play = 플레이 방법
bk_help_play_1 = • 플레이 영역 어디서든 **드래그**하면 패들이 움직입니다. 패들은 손가락 조금 위에서 따라오며, 위로 빠르게 쓸어 올리면 공을 더 세게 칠 수 있습니다.
bk_help_play_2 = • 공을 놓치지 마세요. 공이 패들 아래로 떨어지면 목숨을 하나 잃습니다.
bk_help_play_3 = • 벽돌을 모두 맞혀 깨면 레벨을 클리어하고 다음으로 넘어갑니다. 벽돌을 빠르게 연달아 깨면 점수가 배로 늘어납니다.
bk_help_powerups = 파워업
bk_help_powerups_1 = 어떤 벽돌은 깨질 때 파워업을 떨어뜨립니다. 패들로 받으면 잠깐 동안 보너스를 얻습니다. 더 넓은 패들, 더 느린 공, 벽돌을 뚫고 지나가는 불꽃 공, 추가 공, 추가 목숨 등이 있습니다.
bk_help_lives = 목숨과 게임 오버
bk_help_lives_1 = 목숨 세 개로 시작합니다. 모두 잃으면 게임이 끝납니다. 벽돌을 모두 깨면 더 빠른 다음 레벨로 넘어가며, 그곳에는 한 번에 깨지지 않는 벽돌도 있습니다.
