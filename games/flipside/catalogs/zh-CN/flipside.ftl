# SPDX-License-Identifier: CC-BY-SA-4.0

nav_flipside = Flipside
fs_black = 黑方
fs_white = 白方
fs_black_turn = 轮到黑方
fs_white_turn = 轮到白方
fs_thinking = 白方思考中…
fs_passed = 对方无处可下，跳过一轮。{ $turn }
fs_black_wins = 黑方获胜！
fs_white_wins = 白方获胜！
fs_draw = 平局！
fs_final_score = 黑方 { $black } · 白方 { $white }
fs_board_hint = 圆点标出可以落子的位置，金色圆点标出上一步。
fs_board_a11y = Flipside 棋盘。用方向键选择格子，按 Enter 键落子。
fs_mode = 对手
fs_solo = 电脑
fs_start = 开始游戏
fs_help_rules = 黑方先行。在带圆点的格子上落子，把一排对方棋子夹在新子和你的一枚棋子之间。被夹住的棋子无论横向、纵向还是斜向，都会翻成你的颜色。
fs_help_pass = 如果你无处可下，会自动跳过这一轮。双方都无法落子时游戏结束，即使还有空格。棋子多的一方获胜。
fs_help_solo = 执黑与电脑对战，或在“新游戏”中选择“双人”共用一个棋盘。简单难度随机落子，中等和困难难度会提前计算。角上的棋子无法被翻转：尽量抢占角落！
fs_help_keys = 点按带圆点的格子落子。使用键盘时，用方向键移动金色框，按空格键或 Enter 键落子。按 P 或 Esc 键暂停。离开时会自动保存游戏；暂停时电脑和动画也会停止。
fs_selection = { $column }{ $row }：{ $state }
fs_legal = 可落子
fs_empty = 空
