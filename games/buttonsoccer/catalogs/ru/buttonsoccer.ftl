# SPDX-License-Identifier: CC-BY-SA-4.0

nav_buttonsoccer = Футбол на фишках
buttonsoccer_rules = Оттяните фишку назад и отпустите для удара. Ход меняется после остановки всех фигур. Забейте три гола, чтобы победить.
