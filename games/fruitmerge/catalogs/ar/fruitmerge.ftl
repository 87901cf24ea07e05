# SPDX-License-Identifier: CC-BY-SA-4.0

nav_fruitmerge = دمج الفواكه
fruitmerge_rules = اسحب للتصويب واترك الفاكهة لتسقط. تندمج الفواكه المتطابقة في فاكهة أكبر. أبقِ الكومة تحت الخط المنقط.
fruitmerge_sweep = تنظيف
