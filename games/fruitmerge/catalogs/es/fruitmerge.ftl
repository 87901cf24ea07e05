# SPDX-License-Identifier: CC-BY-SA-4.0

nav_fruitmerge = Fusión de frutas
fruitmerge_rules = Arrastra para apuntar y suelta una fruta. Las frutas iguales se fusionan en otra mayor. Mantén la pila bajo la línea de puntos.
fruitmerge_sweep = Limpiar
