# SPDX-License-Identifier: CC-BY-SA-4.0

nav_buttonsoccer = Button Soccer
buttonsoccer_rules = Drag a disc backward and release to shoot. Players take turns after all pieces stop. Score three goals to win.
