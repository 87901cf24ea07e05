# SPDX-License-Identifier: CC-BY-SA-4.0

nav_basketball = Canestri
basketball_swipe = Scorri la palla verso il canestro
basketball_board = Campo da basket
basketball_rules = Scorri una palla verso l'alto, verso il canestro, per tirare. Direzione e velocità del gesto decidono il tiro. Segna più canestri che puoi in 30 secondi per giocatore, o 45 secondi da solo. Il cronometro parte con il primo tiro. Il campo si gira per i giocatori dal lato opposto; i palloni ancora in volo possono segnare anche a tempo scaduto.
basketball_point = +1
