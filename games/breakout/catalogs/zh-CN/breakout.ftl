# SPDX-License-Identifier: CC-BY-SA-4.0

nav_breakout = 打砖块
bk_lives = 生命
bk_level_caption = 关卡
bk_tap_to_launch = 轻点发射
bk_drag_to_move = 拖动以移动挡板
bk_level_clear = 第 { $n } 关通过！
bk_next_level = 下一关
bk_help_intro = 用挡板把球弹回去，打碎所有砖块。
bk_help_play = 玩法
bk_help_play_1 = • 在游戏区域任意位置**拖动**即可移动挡板。挡板会停在手指上方，快速向上一划能把球击得更猛。
bk_help_play_2 = • 别让球掉下去。球落到挡板下方，你就会失去一条命。
bk_help_play_3 = • 打中所有砖块即可过关并进入下一关。快速连续打碎砖块能让得分成倍增加。
bk_help_powerups = 道具
bk_help_powerups_1 = 有些砖块被打碎时会掉落道具。用挡板接住即可获得短暂的加成，比如更宽的挡板、更慢的球、能直接穿透砖块的火球、额外的球或额外的一条命。
bk_help_lives = 生命与游戏结束
bk_help_lives_1 = 开局有三条命。全部用完，游戏就结束了。打碎所有砖块后会进入速度更快的下一关，那里有些砖块要打不止一次。
