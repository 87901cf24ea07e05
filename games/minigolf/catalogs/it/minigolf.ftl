# SPDX-License-Identifier: CC-BY-SA-4.0

nav_minigolf = Minigolf
minigolf_rules = Trascina all'indietro dalla pallina e rilascia per tirare. Giocate a turno, sfruttate i rimbalzi sugli ostacoli e mandate la pallina in buca. Si giocano sette round: vince chi fa più centri.
