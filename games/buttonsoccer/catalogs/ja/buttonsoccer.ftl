# SPDX-License-Identifier: CC-BY-SA-4.0

nav_buttonsoccer = ボタンサッカー
buttonsoccer_rules = コマを後ろに引いて離すとシュートします。すべてのコマが止まると交代します。3点先取で勝利。
