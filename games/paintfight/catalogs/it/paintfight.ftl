# SPDX-License-Identifier: CC-BY-SA-4.0

nav_paintfight = Battaglia di colori
arena_paint_rules = Dipingi più arena dei tuoi avversari in 45 secondi. Tieni premuto il joystick del tuo angolo per muoverti; rilascialo per fermarti. Ricopri i colori degli avversari e raccogli i fulmini per andare più veloce. Le stelle schizzano una vasta area del tuo colore. Vince la superficie dipinta più grande. In solitario sfidi il computer.
arena_remaining = Mancano { $seconds } s
