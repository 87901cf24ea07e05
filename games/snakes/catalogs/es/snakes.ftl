# SPDX-License-Identifier: CC-BY-SA-4.0

nav_snakes = Serpientes
arena_snakes_rules = Dirige tu serpiente con el joystick de tu esquina. Con cada pulso le crece un segmento nuevo, y los pulsos se aceleran a medida que avanza la ronda. Si cruzas un borde, apareces por el lado opuesto. Evita las cabezas y los cuerpos de las demás serpientes; tu propia cola sí puedes cruzarla. Gana la última serpiente que quede. Si juegas solo, te enfrentas al ordenador.
arena_alive = En juego
