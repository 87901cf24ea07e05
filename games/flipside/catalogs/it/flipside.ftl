# SPDX-License-Identifier: CC-BY-SA-4.0

nav_flipside = Flipside
fs_black = Nero
fs_white = Bianco
fs_black_turn = Muove il Nero
fs_white_turn = Muove il Bianco
fs_thinking = Il Bianco sta pensando…
fs_passed = L’altro colore non può muovere e passa. { $turn }
fs_black_wins = Vince il Nero!
fs_white_wins = Vince il Bianco!
fs_draw = Pareggio!
fs_final_score = Nero { $black } · Bianco { $white }
fs_board_hint = I punti indicano le mosse valide. Il punto dorato indica l’ultima mossa.
fs_board_a11y = Scacchiera di Flipside. Usa le frecce per scegliere una casella e Invio per posare una pedina.
fs_mode = Avversario
fs_solo = Computer
fs_start = Inizia partita
fs_help_rules = Il Nero muove per primo. Posa una pedina su una casella segnata per chiudere una fila di pedine avversarie tra questa e una delle tue. Ogni pedina chiusa passa al tuo colore, in orizzontale, in verticale o in diagonale.
fs_help_pass = Se non hai mosse valide, il turno passa automaticamente. Quando nessuno dei due può muovere, la partita finisce, anche se restano caselle vuote. Vince chi ha più pedine.
fs_help_solo = Gioca con il Nero contro il computer, oppure scegli Due giocatori in Nuova partita per condividere la scacchiera. Facile gioca a caso; Medio e Difficile ragionano in anticipo. Gli angoli non si possono girare: conquistali!
fs_help_keys = Tocca una casella segnata per giocare. Con la tastiera, sposta la cornice dorata con le frecce e premi Spazio o Invio per posare una pedina. Premi P o Esc per mettere in pausa. La partita si salva quando esci; la pausa ferma anche il computer e le animazioni.
fs_selection = { $column }{ $row }: { $state }
fs_legal = Mossa valida
fs_empty = Vuota
