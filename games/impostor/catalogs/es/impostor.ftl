# SPDX-License-Identifier: CC-BY-SA-4.0

nav_impostor = Impostor
impostor_rules = Pasa el dispositivo y descubre tu palabra en secreto. Un jugador es el impostor. Dad pistas, debatid y votad juntos para desenmascararlo.
impostor_word_for = La palabra de { $player }
impostor_hold = Mantén pulsado para ver
impostor_role = ¡Eres el impostor!
impostor_discuss = Debate
impostor_clues = Por turnos, decid una palabra o frase relacionada con el secreto. Dad de 1 a 3 vueltas en el sentido de las agujas del reloj y luego debatid quién podría ser el impostor.
impostor_vote = Votar
impostor_choose = Decidid juntos quién es el impostor.
impostor_confirm = ¿Votar por { $player }?
impostor_caught = ¡Impostor descubierto!
impostor_escaped = ¡Gana el impostor!
impostor_secret = Palabra secreta
impostor_pass = Pásalo a { $player }
impostor_hint = Mostrar la categoría al impostor
impostor_roles = Impostores
impostor_categories = Categorías
impostor_language = Idioma de las palabras
impostor_next = Siguiente ronda
impostor_content = { $text }
impostor_deck_english = English
impostor_deck_spanish = Español
impostor_deck_french = Français
impostor_deck_german = Deutsch
impostor_deck_italian = Italiano
impostor_deck_portuguese = Português
