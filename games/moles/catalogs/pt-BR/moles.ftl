# SPDX-License-Identifier: CC-BY-SA-4.0

nav_moles = Acerte a toupeira
party_moles_rules = Toque nas toupeiras da sua cor. Todos jogam ao mesmo tempo; vence a primeira cor a chegar a 30. Cada toupeira vale ponto uma só vez. No modo solo, você enfrenta o computador.
party_moles_race = Quem chegar a 30 primeiro · Toque na sua cor
