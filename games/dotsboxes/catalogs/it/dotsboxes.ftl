# SPDX-License-Identifier: CC-BY-SA-4.0

nav_dotsboxes = Punti e quadrati
dotsboxes_rules = Tocca una linea libera tra due punti. Chiudi un quadrato per conquistarlo e gioca di nuovo. Vince chi ha più quadrati.
