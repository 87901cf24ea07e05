# SPDX-License-Identifier: CC-BY-SA-4.0
# The title of a game of the route table whose package this build leaves out.
title_unnamed = { $id }
