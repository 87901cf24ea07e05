# SPDX-License-Identifier: CC-BY-SA-4.0

nav_dotsboxes = النقاط والمربعات
dotsboxes_rules = اضغط على خط فارغ بين نقطتين. أكمِل مربعًا ليصبح لك وتلعب مرة أخرى. يفوز من يملك أكبر عدد من المربعات.
