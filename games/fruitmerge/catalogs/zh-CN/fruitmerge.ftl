# SPDX-License-Identifier: CC-BY-SA-4.0

nav_fruitmerge = 水果合成
fruitmerge_rules = 拖动瞄准并松开掉落水果。相同水果会合成更大的水果。不要让堆叠超过虚线。
fruitmerge_sweep = 清理
