# SPDX-License-Identifier: CC-BY-SA-4.0

nav_pipes = 水管
pp_moves = 旋转次数
pp_connected = 已连通
pp_goal = 把每根水管都接到金色水源上。
pp_solved = 全部连通！
pp_lock_mode = 锁定模式
pp_locked = 已锁定
pp_unlocked = 未锁定
pp_north = 上
pp_east = 右
pp_south = 下
pp_west = 左
pp_selection = 第 { $row } 行，第 { $column } 列：{ $ports }。{ $state }。
pp_board_a11y = 水管棋盘。方向键选择方块，Enter 旋转，L 锁定或解锁。
pp_size = 棋盘大小
pp_small = 5 × 5
pp_medium = 7 × 7
pp_large = 9 × 9
pp_start = 开始谜题
pp_restart = 重新开始谜题
pp_best = 最少旋转 · 此尺寸
pp_help_goal = 旋转方块，把每根水管都接到中央的金色水源上。连通的水管会亮起青绿色。每个管口都必须接上另一根水管，不能有管口朝向棋盘外。
pp_help_controls = 点按方块可将其顺时针旋转 90 度。管帽、弯管、直管和三通都属于同一个管网。每道谜题都有解。整个管网连通时，会有一道光波为你庆祝。
pp_help_locks = 打开锁定模式后，点按方块即可锁定或解锁。带挂锁的方块不会旋转。关闭锁定模式即可继续旋转。“重新开始谜题”会恢复最初的打乱状态，并清除你的锁定和旋转次数。
pp_help_keys = 使用键盘时，用方向键选择方块，按空格键或 Enter 旋转，按 L 锁定或解锁。按 P 或 Esc 暂停。离开时会自动保存进度。在“新游戏”中可选择 5 × 5、7 × 7 或 9 × 9 的棋盘。
