# SPDX-License-Identifier: CC-BY-SA-4.0

nav_pipes = 파이프
pp_moves = 회전 수
pp_connected = 연결됨
pp_goal = 모든 파이프를 황금 수원에 연결하세요.
pp_solved = 모두 연결됐어요!
pp_lock_mode = 잠금 모드
pp_locked = 잠김
pp_unlocked = 잠기지 않음
pp_north = 위
pp_east = 오른쪽
pp_south = 아래
pp_west = 왼쪽
pp_selection = { $row }행 { $column }열: { $ports }. { $state }.
pp_board_a11y = 파이프 보드. 화살표로 타일을 고르고, Enter로 회전하고, L로 잠그거나 잠금을 풉니다.
pp_size = 보드 크기
pp_small = 5 × 5
pp_medium = 7 × 7
pp_large = 9 × 9
pp_start = 퍼즐 시작
pp_restart = 퍼즐 다시 시작
pp_best = 최소 회전 수 · 이 크기
pp_help_goal = 타일을 돌려 모든 파이프를 가운데의 황금 수원에 연결하세요. 연결된 파이프는 청록색으로 빛납니다. 모든 파이프 끝은 다른 파이프와 만나야 하며, 보드 바깥을 향해서는 안 됩니다.
pp_help_controls = 타일을 탭하면 시계 방향으로 90도 돌아갑니다. 막힌 끝, 꺾인 관, 곧은 관, 갈림관은 모두 하나의 네트워크에 속합니다. 모든 퍼즐에는 답이 있습니다. 네트워크 전체가 연결되면 빛의 물결이 축하해 줍니다.
pp_help_locks = 잠금 모드를 켠 뒤 타일을 탭하면 잠그거나 잠금을 풀 수 있습니다. 자물쇠가 달린 타일은 돌아가지 않습니다. 다시 돌리려면 잠금 모드를 끄세요. 퍼즐 다시 시작을 누르면 처음 섞인 상태로 돌아가고 잠금과 회전 수가 초기화됩니다.
pp_help_keys = 키보드에서는 화살표로 타일을 고르고, Space나 Enter로 돌리고, L로 잠그거나 잠금을 풉니다. P나 Escape를 누르면 일시 정지됩니다. 나가면 진행 상황이 저장됩니다. 새 게임에서 5 × 5, 7 × 7, 9 × 9 보드를 고를 수 있습니다.
