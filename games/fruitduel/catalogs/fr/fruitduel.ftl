# SPDX-License-Identifier: CC-BY-SA-4.0

nav_fruitduel = Duel de fruits
fruitduel_rules = Touchez votre bouton de couleur quand un fruit apparaît. La première lame qui le coupe gagne un point. Évitez le cadeau, la fleur et le ballon : une erreur ralentit le retour de votre sabre. Le premier à 10 points gagne. Jouez seul contre l’ordinateur ou à quatre au maximum.
