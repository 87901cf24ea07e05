# SPDX-License-Identifier: CC-BY-SA-4.0

nav_fruitmerge = फल मिलाएँ
fruitmerge_rules = निशाना लगाने के लिए खींचें और फल छोड़ें। समान फल मिलकर बड़ा फल बनते हैं। ढेर को बिंदु वाली रेखा से नीचे रखें।
fruitmerge_sweep = साफ़ करें
