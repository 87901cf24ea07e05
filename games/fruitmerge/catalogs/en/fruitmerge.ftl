# SPDX-License-Identifier: CC-BY-SA-4.0

nav_fruitmerge = Fruit Merge
fruitmerge_rules = Drag to aim and release to drop a fruit. Matching fruits merge into a bigger fruit. Keep the pile below the dotted line.
fruitmerge_sweep = Sweep
