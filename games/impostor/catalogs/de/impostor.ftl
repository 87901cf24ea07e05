# SPDX-License-Identifier: CC-BY-SA-4.0

nav_impostor = Hochstapler
impostor_rules = Gebt das Gerät reihum weiter und deckt euer Wort heimlich auf. Ein Spieler ist der Hochstapler. Gebt Hinweise, diskutiert und stimmt dann gemeinsam ab, um ihn zu entlarven.
impostor_word_for = Das Wort für { $player }
impostor_hold = Zum Aufdecken gedrückt halten
impostor_role = Du bist der Hochstapler!
impostor_discuss = Diskussion
impostor_clues = Nennt reihum ein Wort oder eine kurze Wendung, die zum geheimen Wort passt. Geht 1–3 Runden im Uhrzeigersinn herum und diskutiert dann, wer der Hochstapler sein könnte.
impostor_vote = Abstimmen
impostor_choose = Entscheidet gemeinsam, wer der Hochstapler ist.
impostor_confirm = Für { $player } stimmen?
impostor_caught = Hochstapler entlarvt!
impostor_escaped = Der Hochstapler gewinnt!
impostor_secret = Geheimes Wort
impostor_pass = Weitergeben an { $player }
impostor_hint = Kategorie dem Hochstapler zeigen
impostor_roles = Hochstapler
impostor_categories = Kategorien
impostor_language = Sprache der Wörter
impostor_next = Nächste Runde
impostor_content = { $text }
impostor_deck_english = English
impostor_deck_spanish = Español
impostor_deck_french = Français
impostor_deck_german = Deutsch
impostor_deck_italian = Italiano
impostor_deck_portuguese = Português
