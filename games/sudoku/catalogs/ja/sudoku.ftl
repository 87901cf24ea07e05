# SPDX-License-Identifier: CC-BY-SA-4.0

nav_sudoku = 数独
su_undo = 戻す
su_redo = やり直す
su_checkpoint = チェックポイント
su_commit = 確定
su_revert = 元に戻す
su_notes = メモ
su_notes_on = メモ ✓
su_hint = ヒント
su_hint_n = ヒント（{ $n }）
su_hint_unlimited = ヒント（∞）
su_expert = エキスパート
su_detail_easy = 初期数字46個 • ヒント無制限
su_detail_medium = 初期数字36個 • ヒント3回
su_detail_hard = 初期数字30個 • ヒントなし
su_detail_expert = 初期数字26個 • ヒントなし • 同じ数字の強調なし
