# SPDX-License-Identifier: CC-BY-SA-4.0

nav_impostor = Impostor
impostor_rules = Passe o aparelho e veja sua palavra em segredo. Um jogador é o impostor. Deem dicas, discutam e votem juntos para desmascarar o impostor.
impostor_word_for = A palavra de { $player }
impostor_hold = Segure para revelar
impostor_role = Você é o impostor!
impostor_discuss = Discussão
impostor_clues = Na sua vez, diga uma palavra ou frase ligada ao segredo. Deem de 1 a 3 voltas no sentido horário e depois discutam quem pode ser o impostor.
impostor_vote = Votar
impostor_choose = Decidam juntos quem é o impostor.
impostor_confirm = Votar em { $player }?
impostor_caught = Impostor desmascarado!
impostor_escaped = O impostor venceu!
impostor_secret = Palavra secreta
impostor_pass = Passe para { $player }
impostor_hint = Mostrar a categoria ao impostor
impostor_roles = Impostores
impostor_categories = Categorias
impostor_language = Idioma das palavras
impostor_next = Próxima rodada
impostor_content = { $text }
impostor_deck_english = English
impostor_deck_spanish = Español
impostor_deck_french = Français
impostor_deck_german = Deutsch
impostor_deck_italian = Italiano
impostor_deck_portuguese = Português
