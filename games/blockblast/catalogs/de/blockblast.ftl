# SPDX-License-Identifier: CC-BY-SA-4.0

nav_blockblast = Block Blast
bb_board_a11y = Block-Blast-Spielfeld und Teileablage
bb_no_moves = Kein Teil aus der Ablage passt noch aufs Feld.
bb_choose_difficulty = Schwierigkeit wählen
bb_easy = Leicht
bb_normal = Normal
bb_hard = Schwer
bb_detail_easy = Jeder Satz aus drei Teilen lässt sich legen.
bb_detail_normal = Die Teile passen meistens. Eine ausgewogene Herausforderung.
bb_detail_hard = Zufällige Teile. Das Feld kann volllaufen.
bb_msg_perfect = PERFEKT ABGERÄUMT!
bb_msg_flawless = MAKELLOS!
bb_msg_unbelievable = UNGLAUBLICH!
bb_msg_legendary = LEGENDÄR!
bb_msg_unstoppable = UNAUFHALTSAM!
bb_msg_amazing = Fantastisch!
bb_msg_incredible = Unglaublich!
bb_msg_spectacular = Spektakulär!
bb_msg_awesome = Klasse!
bb_msg_excellent = Exzellent!
bb_msg_fantastic = Sagenhaft!
bb_msg_great = Super!
bb_msg_smooth = Sauber!
bb_msg_slick = Geschickt!
bb_msg_nice = Schön!
bb_msg_good = Gut!
bb_msg_sweet = Prima!
bb_combo = Kombo ×{ $n }
bb_lines = { NUMBER($n) ->
    [one] { $n } Reihe
   *[other] { $n } Reihen
}
bb_help_intro = Lege die Teile aus der Ablage auf das 8×8-Feld. Füllst du eine ganze Zeile oder Spalte, wird sie abgeräumt und bringt Punkte.
bb_help_play = So wird gespielt
bb_help_play_1 = • **Ziehe** ein Teil aus der Ablage aufs Feld. Teile lassen sich nicht drehen, und ein Schatten zeigt, wo es landet.
bb_help_play_2 = • Mit der Tastatur nimmst du mit **1**, **2** oder **3** ein Teil auf, bewegst es mit den **Pfeiltasten** und legst es mit derselben Zahl ab. Mit der **Rücktaste** kommt es zurück in die Ablage.
bb_help_play_3 = • Liegen alle drei Teile auf dem Feld, kommen drei neue.
bb_help_score = Punkte
bb_help_score_1 = • Jeder gelegte Block bringt Punkte, jede abgeräumte Zeile oder Spalte bringt viel mehr. Am meisten lohnt es sich, mehrere Linien auf einmal abzuräumen.
bb_help_score_2 = • Räumst du in kurzen Abständen ab, baust du eine **Kombo** auf: Sie vervielfacht deine Punkte bis ×4. Drei Züge hintereinander ohne Abräumen beenden sie.
bb_help_score_3 = • Räume das ganze Feld leer und erhalte **5.000 Bonuspunkte**.
bb_help_difficulty = Schwierigkeit
bb_help_difficulty_1 = Auf **Leicht** lässt sich jeder Satz aus drei Teilen legen, auf **Normal** passen sie meistens, und auf **Schwer** werden sie zufällig ausgeteilt.
bb_help_over_1 = Das Spiel endet, wenn keines der Teile in der Ablage mehr irgendwo aufs Feld passt.
