# SPDX-License-Identifier: CC-BY-SA-4.0

nav_pool = Biliardo
arena_pool_rules = Il giocatore 1 gioca le piene (1–7), l’altro posto le spezzate (9–15). Imbuca tutte e sette le tue palle e poi la nera, la 8, per vincere. Se imbuchi una delle tue, tiri ancora; altrimenti il turno passa. Imbucare la nera prima delle tue sette, o insieme alla bianca, fa perdere la partita. Una bianca finita in buca torna sul tavolo per il giocatore successivo.
arena_pool_controls = Trascina all’indietro dalla bianca per mirare, poi rilascia per tirare. Più lungo è il trascinamento, più forte è il colpo. La guida mostra la direzione del tiro. Usa il dito, il mouse o il trackpad. Metti in pausa per cambiare giocatori o ricominciare.
arena_rolling = Palle in movimento…
arena_pool_solids = Piene · 1–7
arena_pool_stripes = Spezzate · 9–15
