# SPDX-License-Identifier: CC-BY-SA-4.0

# The levels' names.
mt_classic = 经典
mt_corners = 四角
mt_bridges = 桥梁
mt_diamond = 菱形
mt_windows = 窗格
mt_mixed = 混合

# What a level still needs, listed under the score.
mt_need_points = { $n } 分
mt_need_circles = { $n } 个红圈
mt_need_layers = { $n } 层冰

# The candy themes.
mt_theme_jewels = 璀璨宝石
mt_theme_stones = 海边卵石

# The screen.
nav_matchthree = 三消
mt_moves = 剩余步数
mt_goals = 目标
mt_goal_score_name = 分数
mt_goal_collect_name = 红色圆圈
mt_goal_frost_name = 冰层
mt_goal_count = { $have } / { $need }
mt_goals_complete = 所有目标已完成！
mt_still_needed = 还需要：{ $list }
mt_score_not_enough = 分数已达到！要获胜还需要：{ $list }
mt_moves_low = 只剩 { $n } 步！
mt_swap_hint = 交换相邻的方块，连成三个或更多
mt_shuffling = 没有可走的步。正在重新洗牌…
mt_matching = 消除中…
mt_cascade = 连锁 ×{ $n }
mt_hint = 提示
mt_levels = 关卡
mt_board_a11y = 三消棋盘。方向键移动光标；回车键选择或交换；H 键显示一个可行的交换。

# The cards.
mt_retry = 重玩本关
mt_map_intro = 完成每一关即可解锁下一关。
mt_locked = 未解锁
mt_reduced = 减少动态效果
mt_theme = 主题
mt_win = 过关
mt_complete = 全部关卡已完成
mt_out = 步数用完了
mt_win_detail = 你的分数已保存。准备好就继续吧。
mt_complete_detail = 你可以重玩任意关卡，提高分数和星级。
mt_retry_detail = 再试一次，完成剩下的目标。
mt_next = 下一关
mt_help_swap = 按住宝石并拖动，可预览交换。试试不同的相邻位置，松手即确认。拖回起点格子即可取消。也可以依次点按两个相邻的方块。将三个或更多相同形状连成一线即可消除；连锁会提高分数。没有形成消除的交换不消耗步数。
mt_help_special_title = 特殊方块
mt_help_special = 连成四个会得到条纹方块，可消除所在的行或列。连成 T 形或 L 形会得到炸弹方块，可消除 3 × 3 的区域。一线连成五个会得到万能方块：与任意方块交换，即可消除该颜色的全部方块。
mt_help_combo = 将两个特殊方块组合，消除范围更大。两个条纹方块消除一个十字；与炸弹的组合消除三行三列。万能方块加特殊方块，会把该颜色的所有方块变成特殊方块。两个万能方块会清空整个棋盘。
mt_help_goals = 每关的目标显示在分数下方：达到目标分数，在后面的关卡中还要收集红色圆圈，或打碎方块下面的冰层。只有在步数用完前完成所有目标才算获胜；光有高分是不够的。双层冰需要击中两次。空洞把棋盘分成彼此独立的下落通道。剩余 10 步过关得三颗星，剩余 5 步得两颗星。已完成的关卡可以重玩。
mt_help_keys = 用方向键和 Enter 选择并交换。按 H 高亮一个可行的交换，再按 Enter 执行。暂停菜单里有设置、规则和重玩。声音、振动和减少动态效果均可调整。棋盘和进度会自动保存。
