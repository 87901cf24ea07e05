# SPDX-License-Identifier: CC-BY-SA-4.0

nav_mines = Mines
