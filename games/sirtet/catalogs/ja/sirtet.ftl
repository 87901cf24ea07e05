# SPDX-License-Identifier: CC-BY-SA-4.0

nav_sirtet = Sirtet
st_level = レベル
st_lines = ライン
st_next = ネクスト
st_next_a11y = 次のピース
st_clear_single = シングル
st_clear_double = ダブル
st_clear_triple = トリプル
st_clear_sirtet = SIRTET!
st_game_over = ゲームオーバー
st_help_intro = 落ちてくるピースを積み上げ、井戸がいっぱいになる前にそろった列を消しましょう。
st_help_play = 遊び方
st_help_play_1 = • **左右にドラッグ**すると落ちてくるピースが動きます。キーボードでは矢印キーで動かせます。
st_help_play_2 = • **タップ**するとピースが回転します。
st_help_play_3 = • **下にドラッグ**するとピースが速く落ちます。
st_help_lines = ラインを消す
st_help_lines_1 = • 横一列をすき間なく埋めると、その列が消えます。
st_help_lines_2 = • **一度に何列も**消すとボーナス点が入ります。4列同時が最高のごほうびです。
st_help_levels = レベルとスピード
st_help_levels_1 = ラインを消すほどゲームは速くなります。レベルが上がるとピースの落ちるスピードも上がります。
st_help_over_1 = 新しいピースが井戸に入れなくなるとゲーム終了です。
