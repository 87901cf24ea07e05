# SPDX-License-Identifier: CC-BY-SA-4.0

nav_impostor = 사기꾼
impostor_rules = 기기를 돌려 가며 자신의 단어를 몰래 확인하세요. 한 명은 사기꾼입니다. 힌트를 주고받고 토론한 뒤 함께 투표해 사기꾼을 밝혀내세요.
impostor_word_for = { $player }의 단어
impostor_hold = 길게 눌러 확인
impostor_role = 당신이 사기꾼입니다!
impostor_discuss = 토론
impostor_clues = 차례대로 비밀 단어와 관련된 단어나 짧은 말을 하세요. 시계 방향으로 1~3바퀴 돈 다음, 누가 사기꾼일지 토론하세요.
impostor_vote = 투표
impostor_choose = 누가 사기꾼인지 함께 정하세요.
impostor_confirm = { $player }에게 투표할까요?
impostor_caught = 사기꾼을 찾아냈습니다!
impostor_escaped = 사기꾼의 승리!
impostor_secret = 비밀 단어
impostor_pass = { $player }에게 넘기세요
impostor_hint = 사기꾼에게 카테고리 보여 주기
impostor_roles = 사기꾼
impostor_categories = 카테고리
impostor_language = 단어 언어
impostor_next = 다음 라운드
impostor_content = { $text }
impostor_deck_english = English
impostor_deck_spanish = Español
impostor_deck_french = Français
impostor_deck_german = Deutsch
impostor_deck_italian = Italiano
impostor_deck_portuguese = Português
