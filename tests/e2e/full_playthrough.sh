# The bundled adventure played from the first map through the ending's
# credits along a fixed route with a fixed seed, every battle fought out with
# Enter. A broken adventure (a dead end, a jump to nowhere, an enemy too
# strong for the route) fails here.
source "$(dirname "$0")/common.bash"
source "$(dirname "$0")/route.bash"
play_route "$BUILD/Morvask" 8 "$FIXTURES/bundled/route.txt"
echo "full playthrough: ok ($steps steps, $battles battles, credits rolled)"
