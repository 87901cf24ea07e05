# SPDX-License-Identifier: CC-BY-SA-4.0
# Titles of the games whose own packages are not part of the program yet.

# A game of the route table whose package this build leaves out, and which has no title above.
title_unnamed = { $id }
