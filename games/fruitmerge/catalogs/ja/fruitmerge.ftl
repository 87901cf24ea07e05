# SPDX-License-Identifier: CC-BY-SA-4.0

nav_fruitmerge = フルーツ合体
fruitmerge_rules = ドラッグで狙い、離すとフルーツが落ちます。同じフルーツは大きなフルーツに合体します。点線を超えないようにしましょう。
fruitmerge_sweep = お掃除
