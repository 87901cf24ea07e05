# SPDX-License-Identifier: CC-BY-SA-4.0

nav_paintfight = ペイントバトル
arena_paint_rules = 45秒で相手より広くアリーナを塗りましょう。角のジョイスティックを押さえている間だけ進み、離すと止まります。相手の色を塗りつぶし、稲妻を取るとスピードアップ。星を取ると広い範囲が自分の色に染まります。塗った面積がいちばん広い人の勝ち。ひとりで遊ぶときはコンピューターと対戦します。
arena_remaining = 残り { $seconds } 秒
