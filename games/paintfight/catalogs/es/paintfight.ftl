# SPDX-License-Identifier: CC-BY-SA-4.0

nav_paintfight = Guerra de pintura
arena_paint_rules = Pinta más arena que tus rivales en 45 segundos. Mantén pulsado el joystick de tu esquina para moverte; suéltalo para parar. Pinta encima de los colores rivales y recoge rayos para ganar velocidad. Las estrellas salpican una gran zona con tu color. Gana quien pinte la mayor superficie. Si juegas solo, te enfrentas a la computadora.
arena_remaining = Quedan { $seconds } s
