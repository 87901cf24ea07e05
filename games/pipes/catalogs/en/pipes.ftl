# SPDX-License-Identifier: CC-BY-SA-4.0

nav_pipes = Pipes
pp_moves = Rotations
pp_connected = Connected
pp_goal = Connect every pipe to the gold source.
pp_solved = All connected!
pp_lock_mode = Lock mode
pp_locked = Locked
pp_unlocked = Unlocked
pp_north = up
pp_east = right
pp_south = down
pp_west = left
pp_selection = Row { $row }, column { $column }: { $ports }. { $state }.
pp_board_a11y = Pipes board. Arrows select a tile, Enter rotates, and L locks or unlocks it.
pp_size = Board size
pp_small = 5 × 5
pp_medium = 7 × 7
pp_large = 9 × 9
pp_start = Start puzzle
pp_restart = Restart puzzle
pp_best = Fewest rotations · this size
pp_help_goal = Rotate the tiles to connect every pipe to the gold source in the center. Connected pipes light up turquoise. All pipe ends must meet another pipe; nothing may point off the board.
pp_help_controls = Tap a tile to rotate it a quarter-turn clockwise. End caps, bends, straight pipes, and branches all belong to one network. Every puzzle has a solution. A wave of light celebrates when the whole network connects.
pp_help_locks = Turn on Lock mode, then tap tiles to lock or unlock them. A padlock protects a tile from rotation. Turn Lock mode off to keep rotating. Restart puzzle restores the original scramble and clears your locks and rotation count.
pp_help_keys = On a keyboard, use the arrows to select a tile, Space or Enter to rotate it, and L to lock or unlock it. Press P or Escape to pause. Progress saves when you leave. Choose a 5 × 5, 7 × 7, or 9 × 9 board in New Game.
