# SPDX-License-Identifier: CC-BY-SA-4.0

nav_fruitmerge = Слияние фруктов
fruitmerge_rules = Перетаскивайте для прицеливания и отпускайте фрукт. Одинаковые фрукты сливаются в более крупные. Держите горку ниже пунктирной линии.
fruitmerge_sweep = Очистить
