# SPDX-License-Identifier: CC-BY-SA-4.0

nav_snakes = Ular
arena_snakes_rules = Arahkan ularmu dengan joystick di sudutmu. Setiap ketukan menambah satu ruas baru pada ularmu, dan ketukannya makin cepat seiring berjalannya ronde. Lewati salah satu tepi untuk muncul di sisi seberangnya. Hindari kepala dan badan ular lain; ekormu sendiri boleh kamu lewati. Ular terakhir yang bertahan menang. Kalau main sendiri, komputer jadi lawanmu.
arena_alive = Bertahan
