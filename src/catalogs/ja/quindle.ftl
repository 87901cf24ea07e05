# SPDX-License-Identifier: CC-BY-SA-4.0

app_title = { $title }
settings_sound = サウンドと振動
settings_sound_footer = 各ゲームのサウンドと振動のスイッチは、初めて開いたときにこの設定から始まります。個別に設定するには、そのゲームのポーズメニューで変更してください。
settings_records = 記録
settings_reset_records = すべての記録をリセット
settings_reset_records_caption = すべてのゲームのベストスコア、ベストタイム、勝利数。
settings_reset_records_confirm = すべてのゲームのベストスコア、ベストタイム、勝利数がゼロに戻ります。記録はこのデバイスにのみ保存されており、元に戻せません。
permission_ohos_permission_ACCELEROMETER = ジェスチャーゲームはうなずきを数えるためにスマートフォンの傾きを読み取ります。
settings_general = 一般
home_player_count = プレイヤー: { $n }
