# SPDX-License-Identifier: CC-BY-SA-4.0

nav_2048 = 2048
tf_game_over = ゲームオーバー
tf_keep_going = 続ける
tf_won_title = 2048!
tf_easy = かんたん
tf_normal = ふつう
tf_hard = むずかしい
tf_detail_easy = 出るのは2だけ。1ゲームに3回まで戻せます。
tf_detail_normal = 定番ルール。2が90%、4が10%。
tf_detail_hard = 4が20%。1手ごとにタイルが2枚出ます。
tf_undo = 戻す（{ $n }）
tf_undo_a11y = 最後の手を戻す
tf_won_message = 2048のタイルができました。さらに高得点を目指しますか？
tf_help_intro = 4×4のマスで同じ数字のタイルを合わせて、**2048**のタイルを目指しましょう。
tf_help_play = 遊び方
tf_help_play_1 = • 上下左右に**スワイプ**すると、すべてのタイルがその方向へ動きます。キーボードでは矢印キーを使います。
tf_help_play_2 = • **同じ数字**のタイルがぶつかると、**合計**の数字のタイル1枚になります。
tf_help_play_3 = • 1手ごとに、空いているマスのどこかに新しい**2**（ときどき**4**）が出ます。
tf_help_goal = 目標
tf_help_goal_1 = **2048**のタイルを作れば勝ちです。勝ったあとも続けて高得点を目指せます。
tf_help_over_1 = マスが埋まり、隣り合う同じ数字のタイルがなくなるとゲーム終了です。
tf_help_tips = コツ
tf_help_tips_1 = • 角を1つ決めて、いちばん大きなタイルをそこに置いておきましょう。
tf_help_tips_2 = • 合わせる方向をそろえると、小さなタイルが大きなタイルの下に並びます。
tf_help_tips_3 = • 「かんたん」では**戻す**が使えます。ミスしたときに使いましょう。
