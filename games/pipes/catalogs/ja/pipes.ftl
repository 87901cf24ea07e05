# SPDX-License-Identifier: CC-BY-SA-4.0

nav_pipes = パイプ
pp_moves = 回転数
pp_connected = 接続
pp_goal = すべてのパイプを金色の水源につなごう。
pp_solved = すべてつながった！
pp_lock_mode = ロックモード
pp_locked = ロック中
pp_unlocked = ロックなし
pp_north = 上
pp_east = 右
pp_south = 下
pp_west = 左
pp_selection = { $row } 行 { $column } 列：{ $ports }。{ $state }。
pp_board_a11y = パイプの盤面。矢印キーでタイルを選び、Enter で回転、L でロックまたは解除します。
pp_size = 盤面のサイズ
pp_small = 5 × 5
pp_medium = 7 × 7
pp_large = 9 × 9
pp_start = パズルを始める
pp_restart = パズルをやり直す
pp_best = 最少回転数 · このサイズ
pp_help_goal = タイルを回して、すべてのパイプを中央の金色の水源につなぎましょう。つながったパイプはターコイズ色に光ります。パイプの端はすべて別のパイプとつながっている必要があり、盤面の外を向いてはいけません。
pp_help_controls = タイルをタップすると時計回りに 90 度回ります。行き止まり、曲がり、まっすぐなパイプ、分岐はすべてひとつのネットワークの一部です。どのパズルにも必ず答えがあります。ネットワーク全体がつながると、光の波がお祝いします。
pp_help_locks = ロックモードをオンにしてタイルをタップすると、ロックまたは解除できます。南京錠の付いたタイルは回りません。回転に戻るにはロックモードをオフにします。「パズルをやり直す」で最初の並びに戻り、ロックと回転数もリセットされます。
pp_help_keys = キーボードでは、矢印キーでタイルを選び、Space か Enter で回転、L でロックまたは解除します。P か Escape で一時停止します。進行状況は終了時に保存されます。「新しいゲーム」で 5 × 5、7 × 7、9 × 9 の盤面を選べます。
