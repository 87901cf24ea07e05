# SPDX-License-Identifier: CC-BY-SA-4.0

nav_dotsboxes = 点と四角
dotsboxes_rules = 2つの点の間の空いている線をタップします。四角を完成させると自分のものになり、もう一度打てます。四角をいちばん多く取った人の勝ちです。
