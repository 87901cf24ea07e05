# SPDX-License-Identifier: CC-BY-SA-4.0

nav_impostor = Imposteur
impostor_rules = Faites passer l’appareil et découvrez votre mot en secret. Un joueur est l’imposteur. Donnez des indices, discutez, puis votez ensemble pour le démasquer.
impostor_word_for = Le mot de { $player }
impostor_hold = Maintenir pour révéler
impostor_role = Tu es l’imposteur !
impostor_discuss = Discussion
impostor_clues = Chacun son tour, dites un mot ou une expression en lien avec le secret. Faites 1 à 3 tours dans le sens des aiguilles d’une montre, puis discutez de qui pourrait être l’imposteur.
impostor_vote = Voter
impostor_choose = Décidez ensemble qui est l’imposteur.
impostor_confirm = Voter pour { $player } ?
impostor_caught = Imposteur démasqué !
impostor_escaped = L’imposteur gagne !
impostor_secret = Mot secret
impostor_pass = Passe à { $player }
impostor_hint = Montrer la catégorie à l’imposteur
impostor_roles = Imposteurs
impostor_categories = Catégories
impostor_language = Langue des mots
impostor_next = Manche suivante
impostor_content = { $text }
impostor_deck_english = English
impostor_deck_spanish = Español
impostor_deck_french = Français
impostor_deck_german = Deutsch
impostor_deck_italian = Italiano
impostor_deck_portuguese = Português
