# SPDX-License-Identifier: CC-BY-SA-4.0

nav_fruitduel = Duello di frutta
fruitduel_rules = Tocca il tuo pulsante colorato quando appare un frutto. La prima lama che lo taglia guadagna un punto. Evita il regalo, il fiore e il pallone: un errore rallenta il recupero della spada. Vince chi arriva per primo a 10 punti. Gioca contro il computer o con un massimo di quattro giocatori.
