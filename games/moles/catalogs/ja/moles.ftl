# SPDX-License-Identifier: CC-BY-SA-4.0

nav_moles = モグラたたき
party_moles_rules = 自分の色のモグラをタップしましょう。全員が同時にプレイし、最初に 30 点に届いた色の勝ちです。1 匹のモグラで得点できるのは 1 回だけ。ひとりで遊ぶときはコンピューターが相手になります。
party_moles_race = 先に 30 点 · 自分の色をタップ
