# SPDX-License-Identifier: CC-BY-SA-4.0

nav_impostor = Самозванец
impostor_rules = Передавайте устройство по кругу и тайком смотрите своё слово. Один из игроков — самозванец. Давайте подсказки, обсуждайте и вместе голосуйте, чтобы его разоблачить.
impostor_word_for = { $player }, ваше слово
impostor_hold = Удерживайте, чтобы открыть
impostor_role = Вы самозванец!
impostor_discuss = Обсуждение
impostor_clues = По очереди называйте слово или фразу, связанные с загаданным словом. Пройдите 1–3 круга по часовой стрелке, а затем обсудите, кто может быть самозванцем.
impostor_vote = Голосование
impostor_choose = Решите вместе, кто самозванец.
impostor_confirm = Ваш выбор — { $player }?
impostor_caught = Самозванец разоблачён!
impostor_escaped = Самозванец победил!
impostor_secret = Загаданное слово
impostor_pass = Передайте устройство: { $player }
impostor_hint = Показывать категорию самозванцу
impostor_roles = Самозванцы
impostor_categories = Категории
impostor_language = Язык слов
impostor_next = Следующий раунд
impostor_content = { $text }
impostor_deck_english = English
impostor_deck_spanish = Español
impostor_deck_french = Français
impostor_deck_german = Deutsch
impostor_deck_italian = Italiano
impostor_deck_portuguese = Português
