# SPDX-License-Identifier: CC-BY-SA-4.0

nav_sudoku = Судоку
su_undo = Отменить
su_redo = Повторить
su_checkpoint = Контрольная точка
su_commit = Принять
su_revert = Откатить
su_notes = Заметки
su_notes_on = Заметки ✓
su_hint = Подсказка
su_hint_n = Подсказка ({ $n })
su_hint_unlimited = Подсказка (∞)
su_expert = Эксперт
su_detail_easy = 46 открытых цифр • подсказки без ограничений
su_detail_medium = 36 открытых цифр • 3 подсказки
su_detail_hard = 30 открытых цифр • без подсказок
su_detail_expert = 26 открытых цифр • без подсказок • без подсветки одинаковых цифр
