# SPDX-License-Identifier: CC-BY-SA-4.0

nav_pipes = Tubi
pp_moves = Rotazioni
pp_connected = Collegati
pp_goal = Collega ogni tubo alla sorgente dorata.
pp_solved = Tutto collegato!
pp_lock_mode = Modalità blocco
pp_locked = Bloccata
pp_unlocked = Sbloccata
pp_north = su
pp_east = destra
pp_south = giù
pp_west = sinistra
pp_selection = Riga { $row }, colonna { $column }: { $ports }. { $state }.
pp_board_a11y = Tabellone dei tubi. Le frecce scelgono una casella, Invio la ruota e L la blocca o la sblocca.
pp_size = Dimensione del tabellone
pp_small = 5 × 5
pp_medium = 7 × 7
pp_large = 9 × 9
pp_start = Inizia il puzzle
pp_restart = Ricomincia il puzzle
pp_best = Meno rotazioni · questa dimensione
pp_help_goal = Ruota le caselle per collegare ogni tubo alla sorgente dorata al centro. I tubi collegati si illuminano di turchese. Ogni estremità deve incontrare un altro tubo; niente può puntare fuori dal tabellone.
pp_help_controls = Tocca una casella per ruotarla di un quarto di giro in senso orario. Terminali, curve, tubi dritti e diramazioni fanno tutti parte di un'unica rete. Ogni puzzle ha una soluzione. Un'onda di luce festeggia quando l'intera rete è collegata.
pp_help_locks = Attiva la modalità blocco, poi tocca le caselle per bloccarle o sbloccarle. Un lucchetto impedisce a una casella di ruotare. Disattiva la modalità blocco per continuare a ruotare. Ricomincia il puzzle ripristina la disposizione iniziale e cancella i blocchi e il conteggio delle rotazioni.
pp_help_keys = Con la tastiera, usa le frecce per scegliere una casella, Spazio o Invio per ruotarla e L per bloccarla o sbloccarla. Premi P o Esc per mettere in pausa. I progressi vengono salvati quando esci. Scegli un tabellone 5 × 5, 7 × 7 o 9 × 9 in Nuova partita.
