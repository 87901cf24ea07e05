# SPDX-License-Identifier: CC-BY-SA-4.0

nav_samething = El mismo dibujo
samething_rules = Cada carta tiene ocho dibujos. Solo uno aparece en las dos. Tócalo en tu propia carta para anotar y se reparte de nuevo. Si te equivocas, tu rival se lleva el punto. Gana quien llegue primero a diez.
