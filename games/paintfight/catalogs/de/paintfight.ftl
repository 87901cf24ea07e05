# SPDX-License-Identifier: CC-BY-SA-4.0

nav_paintfight = Farbschlacht
arena_paint_rules = Bemale in 45 Sekunden mehr von der Arena als deine Gegner. Halte deinen Joystick in der Ecke gedrückt, um zu fahren; lass los, um anzuhalten. Übermale die Farben der anderen und sammle Blitze für einen Geschwindigkeitsschub. Sterne verspritzen deine Farbe über eine große Fläche. Die größte bemalte Fläche gewinnt. Allein spielst du gegen den Computer.
arena_remaining = Noch { $seconds } s
