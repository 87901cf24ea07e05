# SPDX-License-Identifier: CC-BY-SA-4.0

nav_flipside = Flipside
fs_black = 黒
fs_white = 白
fs_black_turn = 黒の番です
fs_white_turn = 白の番です
fs_thinking = 白が考え中…
fs_passed = 相手は打てる場所がないためパスです。{ $turn }
fs_black_wins = 黒の勝ち！
fs_white_wins = 白の勝ち！
fs_draw = 引き分け！
fs_final_score = 黒 { $black } · 白 { $white }
fs_board_hint = 点は打てるマスを、金色の点は最後に打ったマスを示します。
fs_board_a11y = Flipside の盤面。矢印キーでマスを選び、Enter キーで石を置きます。
fs_mode = 対戦相手
fs_solo = コンピューター
fs_start = ゲーム開始
fs_help_rules = 黒が先手です。点のあるマスに石を置き、相手の石の列を自分の石ではさみましょう。はさんだ石は縦・横・斜めのどの向きでもすべて自分の色に変わります。
fs_help_pass = 打てる場所がないときは自動的にパスになります。どちらも打てなくなったら、空きマスが残っていてもゲームは終わりです。石の多いほうが勝ちです。
fs_help_solo = 黒を持ってコンピューターと対戦するか、新しいゲームで「2人プレイ」を選んで1つの盤で遊びましょう。「かんたん」はランダムに打ち、「ふつう」と「むずかしい」は先を読みます。角の石はひっくり返されません。角を取りにいきましょう！
fs_help_keys = 点のあるマスをタップして打ちます。キーボードでは矢印キーで金色の枠を動かし、スペースキーか Enter キーで石を置きます。P か Esc キーで一時停止します。ゲームは終了時に保存され、一時停止中はコンピューターとアニメーションも止まります。
fs_selection = { $column }{ $row }：{ $state }
fs_legal = 打てるマス
fs_empty = 空きマス
