# SPDX-License-Identifier: CC-BY-SA-4.0

nav_sudoku = 数独
su_undo = 撤销
su_redo = 重做
su_checkpoint = 检查点
su_commit = 确认
su_revert = 回退
su_notes = 笔记
su_notes_on = 笔记 ✓
su_hint = 提示
su_hint_n = 提示（{ $n }）
su_hint_unlimited = 提示（∞）
su_expert = 专家
su_detail_easy = 46 个初始数字 • 提示不限
su_detail_medium = 36 个初始数字 • 3 次提示
su_detail_hard = 30 个初始数字 • 无提示
su_detail_expert = 26 个初始数字 • 无提示 • 不高亮相同数字
