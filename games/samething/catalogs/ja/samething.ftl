# SPDX-License-Identifier: CC-BY-SA-4.0

nav_samething = おなじもの探し
samething_rules = カードにはそれぞれ絵が8つあります。両方のカードにある絵はひとつだけ。自分のカードでその絵をタップすると得点になり、新しいカードが配られます。まちがえると相手に1点。先に10点取ったほうの勝ちです。
