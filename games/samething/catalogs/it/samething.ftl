# SPDX-License-Identifier: CC-BY-SA-4.0

nav_samething = Stessa figura
samething_rules = Ogni carta ha otto figure. Solo una compare su entrambe. Toccala sulla tua carta per fare punto e si distribuisce di nuovo. Se sbagli, il punto va all'avversario. Vince chi arriva per primo a dieci.
