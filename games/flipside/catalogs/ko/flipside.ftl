# SPDX-License-Identifier: CC-BY-SA-4.0

nav_flipside = Flipside
fs_black = 흑
fs_white = 백
fs_black_turn = 흑 차례
fs_white_turn = 백 차례
fs_thinking = 백이 생각하는 중…
fs_passed = 상대가 둘 곳이 없어 차례를 넘깁니다. { $turn }
fs_black_wins = 흑 승리!
fs_white_wins = 백 승리!
fs_draw = 무승부!
fs_final_score = 흑 { $black } · 백 { $white }
fs_board_hint = 점은 둘 수 있는 곳을, 금색 점은 마지막 수를 표시합니다.
fs_board_a11y = Flipside 판. 화살표 키로 칸을 고르고 Enter 키로 돌을 놓으세요.
fs_mode = 상대
fs_solo = 컴퓨터
fs_start = 게임 시작
fs_help_rules = 흑이 먼저 둡니다. 점이 찍힌 칸에 돌을 놓아 상대 돌의 줄을 내 돌 사이에 가두세요. 갇힌 돌은 가로, 세로, 대각선 어느 방향이든 모두 내 색으로 뒤집힙니다.
fs_help_pass = 둘 곳이 없으면 차례가 자동으로 넘어갑니다. 양쪽 모두 둘 수 없으면 빈칸이 남아 있어도 게임이 끝납니다. 돌이 더 많은 쪽이 이깁니다.
fs_help_solo = 흑을 잡고 컴퓨터와 겨루거나, 새 게임에서 2인 플레이를 골라 한 판을 함께 쓰세요. 쉬움은 무작위로 두고, 보통과 어려움은 수를 내다봅니다. 모서리 돌은 뒤집히지 않으니 모서리를 차지하세요!
fs_help_keys = 점이 찍힌 칸을 탭하면 둡니다. 키보드에서는 화살표 키로 금색 테두리를 옮기고 Space 또는 Enter 키로 돌을 놓습니다. P 또는 Esc 키로 일시 정지합니다. 게임은 나갈 때 저장되며, 일시 정지하면 컴퓨터와 애니메이션도 멈춥니다.
fs_selection = { $column }{ $row }: { $state }
fs_legal = 둘 수 있는 곳
fs_empty = 빈칸
