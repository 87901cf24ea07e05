# SPDX-License-Identifier: CC-BY-SA-4.0

# The levels' names.
mt_classic = क्लासिक
mt_corners = कोने
mt_bridges = पुल
mt_diamond = हीरा
mt_windows = खिड़कियाँ
mt_mixed = मिला-जुला

# What a level still needs, listed under the score.
mt_need_points = { $n ->
    [one] { $n } अंक
   *[other] { $n } अंक
}
mt_need_circles = { $n ->
    [one] { $n } लाल घेरा
   *[other] { $n } लाल घेरे
}
mt_need_layers = { $n ->
    [one] बर्फ़ की { $n } परत
   *[other] बर्फ़ की { $n } परतें
}

# The candy themes.
mt_theme_jewels = रत्न
mt_theme_stones = पत्थर
