# SPDX-License-Identifier: CC-BY-SA-4.0

nav_sirtet = Sirtet
st_level = 레벨
st_lines = 줄
st_next = 다음
st_next_a11y = 다음 블록
st_clear_single = 싱글
st_clear_double = 더블
st_clear_triple = 트리플
st_clear_sirtet = SIRTET!
st_game_over = 게임 오버
st_help_intro = 떨어지는 블록을 쌓고, 우물이 가득 차기 전에 꽉 찬 줄을 지우세요.
st_help_play = 게임 방법
st_help_play_1 = • **왼쪽이나 오른쪽으로 드래그**하면 떨어지는 블록이 움직입니다. 키보드에서는 방향키로 움직일 수 있습니다.
st_help_play_2 = • **탭**하면 블록이 회전합니다.
st_help_play_3 = • **아래로 드래그**하면 블록이 더 빨리 떨어집니다.
st_help_lines = 줄 지우기
st_help_lines_1 = • 가로 한 줄을 빈틈없이 채우면 그 줄이 지워집니다.
st_help_lines_2 = • **여러 줄을 한 번에** 지우면 추가 점수를 받습니다. 네 줄을 한꺼번에 지우면 보상이 가장 큽니다.
st_help_levels = 레벨과 속도
st_help_levels_1 = 줄을 지울수록 게임이 빨라집니다. 레벨이 높을수록 블록이 더 빨리 떨어집니다.
st_help_over_1 = 새 블록이 더 이상 우물에 들어갈 수 없으면 게임이 끝납니다.
