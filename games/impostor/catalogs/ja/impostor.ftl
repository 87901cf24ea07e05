# SPDX-License-Identifier: CC-BY-SA-4.0

nav_impostor = インポスター
impostor_rules = 端末を回して、自分のお題をこっそり確認しましょう。1人がインポスターです。ヒントを出し合って話し合い、みんなで投票してインポスターを見つけましょう。
impostor_word_for = { $player } のお題
impostor_hold = 長押しで表示
impostor_role = あなたはインポスターです！
impostor_discuss = 話し合い
impostor_clues = 順番に、お題に関係する言葉やフレーズを1つずつ言いましょう。時計回りに1〜3周したら、誰がインポスターか話し合います。
impostor_vote = 投票
impostor_choose = インポスターが誰か、みんなで決めましょう。
impostor_confirm = { $player } に投票しますか？
impostor_caught = インポスターを見破った！
impostor_escaped = インポスターの勝ち！
impostor_secret = お題
impostor_pass = { $player } に渡してください
impostor_hint = インポスターにカテゴリーを表示
impostor_roles = インポスター
impostor_categories = カテゴリー
impostor_language = お題の言語
impostor_next = 次のラウンド
impostor_content = { $text }
impostor_deck_english = English
impostor_deck_spanish = Español
impostor_deck_french = Français
impostor_deck_german = Deutsch
impostor_deck_italian = Italiano
impostor_deck_portuguese = Português
