#!/bin/sh
# Draws Vorn's window background and icon with ImageMagick 6 and the DejaVu fonts, and
# stores the two pictures that Vorn decodes at start-up unfiltered (python3).
#   sh app/resources/art/make_art.sh
# writes app/resources/background.png (930x550), app/resources/icon.png
# (256x256) and the icon scaled down to 48, 64 and 128 pixels
# (app/resources/icon-48.png ...), all 8-bit RGB PNGs without alpha. Not part of
# the build; re-run by hand after changing the design, then commit the pictures.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=$(dirname "$here")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

bold=DejaVu-Sans-Bold
light=DejaVu-Sans
cyan='#35d6ff'
violet='#8a5cff'

# The mark: equaliser bars hanging from one line, longest in the middle, so
# that together they read as a "V" and as a downward arrow.
# Usage: mark SIZE FILE -> white-on-black mask of SIZE x SIZE
mark() {
    size=$1
    awk -v s="$size" 'BEGIN {
        n = 7; pad = s * 0.16; w = (s - 2 * pad) / n; gap = w * 0.28
        top = s * 0.22; bottom = s * 0.80
        for (i = 0; i < n; i++) {
            d = (i - (n - 1) / 2); if (d < 0) d = -d
            len = (bottom - top) * (1 - d / ((n - 1) / 2 + 0.6))
            x0 = pad + i * w + gap / 2; x1 = x0 + w - gap
            r = (w - gap) / 2
            printf "roundrectangle %.2f,%.2f %.2f,%.2f %.2f,%.2f\n", x0, top, x1, top + len, r, r
        }
    }' > "$tmp/mark.mvg"
    convert -size "${size}x${size}" xc:black -fill white -draw "$(cat "$tmp/mark.mvg")" "$2"
}

# Paints a mask with the brand gradient (cyan at the left, violet at the right).
# Usage: brand MASK OUT
brand() {
    geom=$(identify -format '%wx%h' "$1")
    w=${geom%x*}; h=${geom#*x}
    convert -size "${h}x${w}" "gradient:$cyan-$violet" -rotate -90 \
        "$1" -alpha off -compose CopyOpacity -composite "$2"
}

# ---------------------------------------------------------------- background
W=930; H=550

# Base: deep navy, slightly lighter at the top, with two soft glows.
convert -size ${W}x${H} gradient:'#141c36-#070a14' \
    \( -size ${W}x${H} xc:black \
        -fill '#1a6486' -draw 'ellipse 120,10 360,130 0,360' \
        -fill '#3a2470' -draw 'ellipse 760,0 340,150 0,360' \
        -blur 0x70 \) -compose Screen -composite \
    "$tmp/base.png"

# Equaliser across the right of the upper band, mirrored faintly below its
# baseline.
awk 'BEGIN {
    x = 330; i = 0
    while (x < 905) {
        t = i * 0.21
        e = 0.55 + 0.45 * sin(t * 0.9 + 1.3) * cos(t * 0.23)
        v = 0.5 + 0.5 * sin(i * 2.7 + sin(i * 0.61) * 3)
        h = 8 + 50 * (0.25 + 0.75 * e) * (0.35 + 0.65 * v)
        # fade in from the left so the bars do not crowd the logotype
        f = (x - 330) / 220; if (f > 1) f = 1
        h = 4 + (h - 4) * f
        printf "rectangle %d,%d %d,%d\n", x, 70 - h, x + 3, 70
        printf "fill-opacity 0.30 rectangle %d,%d %d,%d fill-opacity 1\n", x, 72, x + 3, 72 + h * 0.16
        x += 7; i++
    }
}' > "$tmp/eq.mvg"
convert -size ${W}x${H} xc:black -fill white -draw "$(cat "$tmp/eq.mvg")" \
    -channel RGB -evaluate multiply 0.55 +channel "$tmp/eq_mask.png"
brand "$tmp/eq_mask.png" "$tmp/eq.png"

# A thin waveform trace in the empty stretch left of the version line.
awk 'BEGIN {
    printf "stroke-linecap round "
    for (x = 29; x <= 470; x += 3) {
        k = (x - 29) / 441
        env = sin(k * 3.14159) ^ 1.5
        a = env * (3 + 7 * (0.5 + 0.5 * sin(x * 0.09) * sin(x * 0.031 + 1)))
        printf "line %d,%.1f %d,%.1f ", x, 108 - a, x, 108 + a
    }
}' > "$tmp/wave.mvg"
convert -size ${W}x${H} xc:black -stroke '#5a6a90' -strokewidth 1.4 \
    -draw "$(cat "$tmp/wave.mvg")" "$tmp/wave_mask.png"

# Logotype: the mark and "VORN" in the brand gradient, with a soft glow.
mark 72 "$tmp/mark_small.png"
convert -size 300x80 xc:black \
    "$tmp/mark_small.png" -geometry +0+0 -compose Lighten -composite \
    -font $bold -pointsize 58 -kerning 6 -fill white \
    -annotate +74+60 'VORN' "$tmp/logo_mask.png"
brand "$tmp/logo_mask.png" "$tmp/logo_tight.png"
convert -size ${W}x${H} xc:none "$tmp/logo_tight.png" -geometry +22+6 \
    -compose Over -composite "$tmp/logo.png"
convert "$tmp/logo.png" -channel A -blur 0x9 -evaluate multiply 0.55 +channel "$tmp/logo_glow.png"

# Panel behind the controls, a light chip for the web address link, a thin
# accent line along the top and a hairline around the borderless window.
convert "$tmp/base.png" \
    "$tmp/logo_glow.png" -compose Over -composite \
    "$tmp/eq.png" -compose Screen -composite \
    "$tmp/wave_mask.png" -compose Screen -composite \
    -fill '#ffffff0c' -stroke '#7fa6ff30' -strokewidth 1 \
        -draw 'roundrectangle 14.5,88.5 915.5,533.5 10,10' \
    -fill '#0000004a' -stroke none \
        -draw 'roundrectangle 22,296 908,522 6,6' \
    -fill '#e9eefb' -stroke '#ffffff' -strokewidth 1 \
        -draw 'roundrectangle 799.5,94.5 906.5,118.5 12,12' \
    "$tmp/logo.png" -compose Over -composite \
    -font $light -pointsize 13 -fill '#9fb0d4' -stroke none \
        -annotate +98+81 'rip the audio off any web page' \
    \( -size 3x${W} "gradient:$cyan-$violet" -rotate -90 \) \
        -geometry +0+0 -compose Over -composite \
    -fill none -stroke '#2a3558' -strokewidth 1 \
        -draw "rectangle 0.5,0.5 $((W - 1)).5,$((H - 1)).5" \
    -alpha off -strip -type TrueColor -define png:color-type=2 -interlace none \
    "PNG24:$out/background.png"

# ---------------------------------------------------------------------- icon
S=256
mark $S "$tmp/mark_big.png"
brand "$tmp/mark_big.png" "$tmp/mark_big_rgba.png"
convert "$tmp/mark_big_rgba.png" -channel A -blur 0x14 -evaluate multiply 0.7 +channel "$tmp/mark_big_glow.png"
convert -size ${S}x${S} gradient:'#18224a-#070a14' \
    \( -size ${S}x${S} radial-gradient:'#1d5f82-none' -resize 360x220! \) \
        -geometry -52-70 -compose Screen -composite \
    "$tmp/mark_big_glow.png" -compose Over -composite \
    "$tmp/mark_big_rgba.png" -compose Over -composite \
    -fill none -stroke '#2f3c66' -strokewidth 2 \
        -draw "rectangle 1,1 $((S - 2)),$((S - 2))" \
    -alpha off -strip -type TrueColor -define png:color-type=2 -interlace none \
    "PNG24:$out/icon.png"

# The smaller sizes a desktop asks for, scaled down from the 256-pixel icon.
for size in 48 64 128; do
    convert "$out/icon.png" -resize "${size}x${size}" \
        -alpha off -strip -type TrueColor -define png:color-type=2 -interlace none \
        "PNG24:$out/icon-$size.png"
done

# Unfiltered rows decode in half the time. ImageMagick 6.9 cannot be asked for them: it hands the
# filter of png:compression-filter (or of -quality's last digit) to libpng 1.6 as a number where
# libpng takes a set of filters, so 0 ("none") lets libpng pick a filter for every row, and 1 to 4
# give unfiltered rows only by that mistake.
python3 "$here/unfiltered_png.py" "$out/background.png" "$out/icon.png"

echo "wrote $out/background.png, $out/icon.png and $out/icon-{48,64,128}.png"
