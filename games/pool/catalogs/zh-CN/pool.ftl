# SPDX-License-Identifier: CC-BY-SA-4.0

nav_pool = 台球
arena_pool_rules = 玩家 1 打全色球（1–7），另一方打花色球（9–15）。先把自己的七颗球全部打进袋，再打进黑色 8 号球即获胜。打进自己的球可以继续击球，否则换对方。在自己的七颗球打完之前打进黑球，或黑球与母球一同落袋，都会输掉比赛。落袋的母球会放回球台，由下一位玩家击打。
arena_pool_controls = 从母球向后拖动来瞄准，松开即可击球。拖得越长，力量越大。辅助线显示击球方向。可以用手指、鼠标或触控板。暂停后可以更换玩家或重新开始。
arena_rolling = 球在滚动…
arena_pool_solids = 全色球 · 1–7
arena_pool_stripes = 花色球 · 9–15
