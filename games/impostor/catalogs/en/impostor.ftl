# SPDX-License-Identifier: CC-BY-SA-4.0

nav_impostor = Impostor
impostor_rules = Pass the device and secretly reveal your word. One player is the impostor. Discuss clues, then vote together to expose the impostor.
impostor_word_for = The word for { $player }
impostor_hold = Hold to reveal
impostor_role = You are the impostor!
impostor_discuss = Discussion
impostor_clues = Take turns giving a word or phrase related to the secret. Go clockwise for 1–3 rounds, then discuss who the impostor could be.
impostor_vote = Vote
impostor_choose = Decide together who the impostor is.
impostor_confirm = Vote for { $player }?
impostor_caught = Impostor exposed!
impostor_escaped = Impostor wins!
impostor_secret = Secret word
impostor_pass = Pass to { $player }
impostor_hint = Show category to impostor
impostor_roles = Impostors
impostor_categories = Categories
impostor_language = Word language
impostor_next = Next round
impostor_content = { $text }
impostor_deck_english = English
impostor_deck_spanish = Español
impostor_deck_french = Français
impostor_deck_german = Deutsch
impostor_deck_italian = Italiano
impostor_deck_portuguese = Português
