# SPDX-License-Identifier: CC-BY-SA-4.0

nav_2048 = 2048
tf_game_over = 게임 오버
tf_keep_going = 계속하기
tf_won_title = 2048!
tf_easy = 쉬움
tf_normal = 보통
tf_hard = 어려움
tf_detail_easy = 2만 나옵니다. 게임당 되돌리기 3번.
tf_detail_normal = 기본 규칙. 2가 90%, 4가 10%.
tf_detail_hard = 4가 20%. 한 번 움직일 때마다 타일 2개.
tf_undo = 되돌리기 ({ $n })
tf_undo_a11y = 마지막 수 되돌리기
tf_won_message = 2048 타일을 만들었어요. 더 높은 점수에 도전할까요?
tf_help_intro = 4×4 판에서 같은 숫자 타일을 합쳐 **2048** 타일을 만드세요.
tf_help_play = 플레이 방법
tf_help_play_1 = • 위, 아래, 왼쪽, 오른쪽으로 **스와이프**하면 모든 타일이 그쪽으로 밀립니다. 키보드에서는 화살표 키를 쓰세요.
tf_help_play_2 = • **같은 숫자**의 두 타일이 부딪히면 두 수의 **합**이 적힌 타일 하나로 합쳐집니다.
tf_help_play_3 = • 한 번 움직일 때마다 빈칸 중 한 곳에 새 **2**(가끔 **4**)가 나타납니다.
tf_help_goal = 목표
tf_help_goal_1 = **2048** 타일을 만들면 승리합니다. 이긴 뒤에도 더 높은 점수를 향해 계속할 수 있습니다.
tf_help_over_1 = 판이 가득 차고 이웃한 타일끼리 같은 숫자가 없으면 게임이 끝납니다.
tf_help_tips = 팁
tf_help_tips_1 = • 모서리 하나를 정해 가장 큰 타일을 그곳에 두세요.
tf_help_tips_2 = • 한 방향으로만 합치면 작은 타일들이 큰 타일 아래로 줄을 섭니다.
tf_help_tips_3 = • 쉬움에서는 **되돌리기**를 쓸 수 있습니다. 실수를 만회할 때 사용하세요.
