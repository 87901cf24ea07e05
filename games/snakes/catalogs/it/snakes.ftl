# SPDX-License-Identifier: CC-BY-SA-4.0

nav_snakes = Serpenti
arena_snakes_rules = Guida il tuo serpente con il joystick del tuo angolo. A ogni battito il serpente si allunga di un segmento, e i battiti accelerano man mano che il round prosegue. Attraversa un bordo per ricomparire dal lato opposto. Evita le teste e i corpi degli altri serpenti; la tua coda puoi attraversarla. Vince l’ultimo serpente rimasto. In solitario sfidi il computer.
arena_alive = In gioco
