# SPDX-License-Identifier: CC-BY-SA-4.0

nav_buttonsoccer = बटन फ़ुटबॉल
buttonsoccer_rules = गोटी को पीछे खींचें और शॉट के लिए छोड़ें। सभी गोटियाँ रुकने पर बारी बदलती है। तीन गोल करके जीतें।
