# SPDX-License-Identifier: CC-BY-SA-4.0

nav_impostor = Impostore
impostor_rules = Passate il dispositivo e scoprite la vostra parola in segreto. Un giocatore è l’impostore. Date indizi, discutete e poi votate insieme per smascherarlo.
impostor_word_for = La parola per { $player }
impostor_hold = Tieni premuto per vedere
impostor_role = Sei l’impostore!
impostor_discuss = Discussione
impostor_clues = A turno dite una parola o una frase legata al segreto. Fate da 1 a 3 giri in senso orario, poi discutete su chi potrebbe essere l’impostore.
impostor_vote = Vota
impostor_choose = Decidete insieme chi è l’impostore.
impostor_confirm = Votare { $player }?
impostor_caught = Impostore smascherato!
impostor_escaped = Vince l’impostore!
impostor_secret = Parola segreta
impostor_pass = Passa a { $player }
impostor_hint = Mostra la categoria all’impostore
impostor_roles = Impostori
impostor_categories = Categorie
impostor_language = Lingua delle parole
impostor_next = Prossimo round
impostor_content = { $text }
impostor_deck_english = English
impostor_deck_spanish = Español
impostor_deck_french = Français
impostor_deck_german = Deutsch
impostor_deck_italian = Italiano
impostor_deck_portuguese = Português
