# SPDX-License-Identifier: CC-BY-SA-4.0

# The levels' names.
mt_classic = 클래식
mt_corners = 코너
mt_bridges = 다리
mt_diamond = 다이아몬드
mt_windows = 창문
mt_mixed = 혼합

# What a level still needs, listed under the score.
mt_need_points = { $n }점
mt_need_circles = 빨간 원 { $n }개
mt_need_layers = 얼음 { $n }겹

# The candy themes.
mt_theme_jewels = 반짝이는 보석
mt_theme_stones = 바다 조약돌

# The screen.
nav_matchthree = 매치 3
mt_moves = 남은 이동
mt_goals = 목표
mt_goal_score_name = 점수
mt_goal_collect_name = 빨간 동그라미
mt_goal_frost_name = 얼음 층
mt_goal_count = { $have } / { $need }
mt_goals_complete = 모든 목표 달성!
mt_still_needed = 아직 필요: { $list }
mt_score_not_enough = 점수 달성! 승리하려면 아직 필요: { $list }
mt_moves_low = 이동이 { $n }번 남았어요!
mt_swap_hint = 이웃한 조각을 바꿔 세 개 이상 맞추세요
mt_shuffling = 가능한 이동이 없어요. 다시 섞는 중…
mt_matching = 맞추는 중…
mt_cascade = 연쇄 ×{ $n }
mt_hint = 힌트
mt_levels = 레벨
mt_board_a11y = 매치 3 보드. 화살표로 커서를 옮기고, Enter로 선택하거나 맞바꾸며, H로 가능한 맞바꾸기를 보여 줍니다.

# The cards.
mt_retry = 레벨 다시 하기
mt_map_intro = 레벨을 깨면 다음 레벨이 열려요.
mt_locked = 잠김
mt_reduced = 동작 줄이기
mt_theme = 테마
mt_win = 레벨 완료
mt_complete = 모든 레벨 완료
mt_out = 이동 소진
mt_win_detail = 점수가 저장되었어요. 준비되면 계속하세요.
mt_complete_detail = 어느 레벨이든 다시 해서 점수와 별을 올릴 수 있어요.
mt_retry_detail = 남은 목표를 이루도록 다시 도전해 보세요.
mt_next = 다음 레벨
mt_help_swap = 보석을 길게 눌러 끌면 교환을 미리 볼 수 있어요. 여러 이웃에 대 보고 손을 떼면 확정돼요. 처음 칸으로 되돌리면 취소돼요. 이웃한 두 조각을 차례로 눌러도 돼요. 같은 모양을 세 개 이상 맞추세요. 연쇄가 일어나면 점수가 올라가요. 맞춰지지 않는 교환은 이동을 쓰지 않아요.
mt_help_special_title = 특수 조각
mt_help_special = 네 개를 맞추면 자기 줄이나 열을 지우는 줄무늬 조각이 생겨요. T나 L 모양으로 맞추면 3 × 3 영역을 지우는 폭탄 조각이 생겨요. 한 줄로 다섯 개를 맞추면 와일드카드가 생겨요. 아무 조각과 바꾸면 그 색이 모두 사라져요.
mt_help_combo = 특수 조각 두 개를 합치면 더 크게 지울 수 있어요. 줄무늬 두 개는 십자로 지우고, 폭탄 조합은 세 줄과 세 열을 지워요. 와일드카드와 특수 조각을 합치면 그 색의 모든 조각이 특수 조각이 돼요. 와일드카드 두 개는 보드 전체를 지워요.
mt_help_goals = 레벨마다 점수 아래에 목표가 나와요. 목표 점수에 도달하고, 뒤 레벨에서는 빨간 동그라미를 모으거나 조각 아래의 얼음 층도 깨야 해요. 이동이 다 떨어지기 전에 모든 목표를 이뤄야만 이겨요. 높은 점수만으로는 부족해요. 이중 얼음은 두 번 맞혀야 해요. 구멍은 보드를 서로 다른 낙하 줄로 나눠요. 이동을 10번 남기고 끝내면 별 세 개, 5번이면 두 개예요. 완료한 레벨은 다시 할 수 있어요.
mt_help_keys = 화살표와 Enter로 고르고 바꾸세요. H는 가능한 교환을 보여 주고 Enter로 실행해요. 일시 정지에서 설정, 규칙, 다시 하기를 열 수 있어요. 소리, 진동, 동작 줄이기를 조정할 수 있어요. 보드와 진행 상황은 자동으로 저장돼요.
