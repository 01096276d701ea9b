#!/usr/bin/env bash
# Draws the busy dialog's clip: twelve dots on a circle, a bright one going round with a fading
# tail, 12 frames of 80 ms, looping. Run it again after changing it; the GIF is committed beside it.
set -euo pipefail
cd "$(dirname "$0")"
size=48; centre=24; radius=17; dot=4; frames=12
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for ((f = 0; f < frames; f++)); do
  draw=()
  for ((i = 0; i < frames; i++)); do
    # Distance behind the bright dot, 0 for the bright one itself.
    age=$(( (f - i + frames) % frames ))
    shade=$(( age < 5 ? 40 + age * 40 : 215 ))
    read -r x y < <(awk -v i="$i" -v n="$frames" -v c="$centre" -v r="$radius" \
      'BEGIN { a = 6.2831853 * i / n; printf "%d %d\n", c + r * sin(a), c - r * cos(a) }')
    draw+=(-fill "rgb($shade,$((shade + 20 > 255 ? 255 : shade + 20)),255)" -draw "circle $x,$y $((x + dot)),$y")
  done
  convert -size ${size}x${size} xc:white "${draw[@]}" "$work/$(printf '%02d' "$f").png"
done
convert -delay 8 -loop 0 "$work"/*.png -layers Optimize EvtCol.gif
