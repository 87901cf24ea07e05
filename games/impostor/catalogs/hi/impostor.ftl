# SPDX-License-Identifier: CC-BY-SA-4.0

nav_impostor = धोखेबाज़
impostor_rules = डिवाइस आगे बढ़ाएँ और चुपके से अपना शब्द देखें। एक खिलाड़ी धोखेबाज़ है। सुराग दें, चर्चा करें और फिर मिलकर वोट करके धोखेबाज़ को पकड़ें।
impostor_word_for = { $player } का शब्द
impostor_hold = देखने के लिए दबाए रखें
impostor_role = आप धोखेबाज़ हैं!
impostor_discuss = चर्चा
impostor_clues = बारी-बारी से गुप्त शब्द से जुड़ा कोई शब्द या वाक्यांश बोलें। घड़ी की दिशा में 1–3 चक्कर लगाएँ, फिर चर्चा करें कि धोखेबाज़ कौन हो सकता है।
impostor_vote = वोट
impostor_choose = मिलकर तय करें कि धोखेबाज़ कौन है।
impostor_confirm = { $player } को वोट दें?
impostor_caught = धोखेबाज़ पकड़ा गया!
impostor_escaped = धोखेबाज़ जीत गया!
impostor_secret = गुप्त शब्द
impostor_pass = { $player } को दें
impostor_hint = धोखेबाज़ को श्रेणी दिखाएँ
impostor_roles = धोखेबाज़
impostor_categories = श्रेणियाँ
impostor_language = शब्दों की भाषा
impostor_next = अगला राउंड
impostor_content = { $text }
impostor_deck_english = English
impostor_deck_spanish = Español
impostor_deck_french = Français
impostor_deck_german = Deutsch
impostor_deck_italian = Italiano
impostor_deck_portuguese = Português
