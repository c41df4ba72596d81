#error "The game core must not include SDL: put host code under hosts/sdl/."
