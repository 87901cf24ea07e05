# SPDX-License-Identifier: CC-BY-SA-4.0

nav_fruitduel = 水果对决
fruitduel_rules = 水果出现时，点击自己颜色的按钮。最先切开水果的刀获得1分。不要切礼物、花和沙滩球：点错后，刀会缓慢归位。先得10分者获胜。可以单人与电脑对战，也可以最多四人一起玩。
