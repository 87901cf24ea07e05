# SPDX-License-Identifier: CC-BY-SA-4.0

nav_buttonsoccer = كرة قدم الأزرار
buttonsoccer_rules = اسحب القرص للخلف ثم اتركه للتسديد. يتغير الدور عندما تتوقف كل القطع. سجّل ثلاثة أهداف للفوز.
