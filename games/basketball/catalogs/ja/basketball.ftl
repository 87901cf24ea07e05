# SPDX-License-Identifier: CC-BY-SA-4.0

nav_basketball = バスケットゴール
basketball_swipe = ボールをゴールに向かってスワイプ
basketball_board = バスケットボールコート
basketball_rules = ボールを上にスワイプしてゴールへシュートしよう。スワイプの向きと速さでシュートが決まります。1人あたり30秒(1人プレイは45秒)でできるだけ多くゴールを決めよう。タイマーは最初のシュートで動き出します。向かい側のプレイヤーの番ではコートが反転します。空中のボールは時間切れの後でも得点になります。
basketball_point = +1
