# SPDX-License-Identifier: CC-BY-SA-4.0

# The levels' names.
mt_classic = クラシック
mt_corners = コーナー
mt_bridges = ブリッジ
mt_diamond = ダイヤ
mt_windows = ウィンドウ
mt_mixed = ミックス

# What a level still needs, listed under the score.
mt_need_points = { $n } ポイント
mt_need_circles = 赤い丸 { $n } 個
mt_need_layers = 氷 { $n } 層

# The candy themes.
mt_theme_jewels = きらめく宝石
mt_theme_stones = 海の小石

# The screen.
nav_matchthree = マッチ3
mt_moves = 残り手数
mt_goals = 目標
mt_goal_score_name = スコア
mt_goal_collect_name = 赤い丸
mt_goal_frost_name = 氷の層
mt_goal_count = { $have } / { $need }
mt_goals_complete = すべての目標を達成！
mt_still_needed = あと必要：{ $list }
mt_score_not_enough = スコア達成！勝つにはあと：{ $list }
mt_moves_low = 残り { $n } 手！
mt_swap_hint = 隣どうしを入れ替えて3つ以上そろえよう
mt_shuffling = 動かせる手がありません。シャッフル中…
mt_matching = マッチ中…
mt_cascade = 連鎖 ×{ $n }
mt_hint = ヒント
mt_levels = レベル
mt_board_a11y = マッチ3の盤面。矢印キーでカーソルを移動、Enterで選択または入れ替え、Hで有効な入れ替えを表示します。

# The cards.
mt_retry = レベルをやり直す
mt_map_intro = 各レベルをクリアすると次のレベルが開きます。
mt_locked = ロック中
mt_reduced = 動きを減らす
mt_theme = テーマ
mt_win = レベルクリア
mt_complete = 全レベルクリア
mt_out = 手数切れ
mt_win_detail = スコアを保存しました。準備ができたら続けましょう。
mt_complete_detail = どのレベルもやり直して、スコアと星を伸ばせます。
mt_retry_detail = もう一度挑戦して、残りの目標を達成しましょう。
mt_next = 次のレベル
mt_help_swap = 宝石を長押ししてドラッグすると入れ替えをプレビューできます。いろいろな隣を試して、指を離すと確定します。元のマスに戻すとキャンセルです。隣り合う2つをタップしても入れ替えられます。同じ形を3つ以上そろえましょう。連鎖でスコアが増えます。そろわない入れ替えは手数を使いません。
mt_help_special_title = 特殊ピース
mt_help_special = 4つそろえると、その行か列を消すストライプピースができます。T字やL字でそろえると、3 × 3 を消すボムピースができます。一列に5つそろえるとワイルドカードに。どれかのピースと入れ替えると、その色がすべて消えます。
mt_help_combo = 特殊ピースどうしを組み合わせると、もっと大きく消せます。ストライプ2つで十字に消え、ボムとの組み合わせで3行3列が消えます。ワイルドカードと特殊ピースでは、その色のピースがすべて特殊ピースになります。ワイルドカード2つで盤面全体が消えます。
mt_help_goals = 各レベルの目標はスコアの下に表示されます。目標スコアに届かせ、後のレベルでは赤い丸を集めたり、ピースの下の氷を割ったりもします。手数が尽きる前にすべての目標を達成したときだけ勝ちです。高いスコアだけでは足りません。二重の氷は2回当てる必要があります。穴は盤面を別々の落下レーンに分けます。10手残してクリアで星3つ、5手残しで星2つ。クリアしたレベルは何度でも遊べます。
mt_help_keys = 矢印キーと Enter で選んで入れ替えます。H で入れ替えられる場所を表示し、Enter で実行します。一時停止から設定、ルール、やり直しを開けます。サウンド、振動、動きの軽減は調整できます。盤面と進行状況は自動で保存されます。
