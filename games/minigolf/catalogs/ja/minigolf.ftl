# SPDX-License-Identifier: CC-BY-SA-4.0

nav_minigolf = ミニゴルフ
minigolf_rules = ボールから後ろへドラッグし、指を離すとパットします。順番に打ち、障害物で跳ね返らせてボールをカップに入れましょう。全7ラウンドで、カップインの回数がいちばん多い人の勝ちです。
