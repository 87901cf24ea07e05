# SPDX-License-Identifier: CC-BY-SA-4.0

app_title = { $title }
settings_sound = 声音与振动
settings_sound_footer = 每个游戏自己的声音和振动开关在首次打开时沿用这里的设置。如需单独设置，请在该游戏的暂停菜单中更改。
settings_records = 记录
settings_reset_records = 重置所有记录
settings_reset_records_caption = 所有游戏中的最高分、最佳时间和获胜局数。
settings_reset_records_confirm = 所有游戏的最高分、最佳时间和获胜局数都将归零。这些记录仅保存在本设备上，无法恢复。
permission_ohos_permission_ACCELEROMETER = 你比我猜会读取手机的倾斜来计算点头。
settings_general = 通用
home_player_count = 玩家：{ $n }
