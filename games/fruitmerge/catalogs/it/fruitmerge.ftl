# SPDX-License-Identifier: CC-BY-SA-4.0

nav_fruitmerge = Fusione di frutta
fruitmerge_rules = Trascina per mirare e rilascia un frutto. I frutti uguali si uniscono in uno più grande. Mantieni la pila sotto la linea tratteggiata.
fruitmerge_sweep = Ripulisci
