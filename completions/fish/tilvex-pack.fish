# fish completion for tilvex-pack: its options, each value's kind (a mode, a
# format, a file of a kind) and the pictures.

# Directories to walk into and the files with one of the extensions given as
# a regular expression, in any letter case.
function __tilvex_pack_files --argument-names extensions
    set -l token (commandline -ct)
    for path in $token*
        if test -d $path
            echo $path/
        else if string match -qir -- "\.($extensions)\$" $path
            echo $path
        end
    end
end

complete -c tilvex-pack -f
complete -c tilvex-pack -a '(__tilvex_pack_files "bmp|png")'
complete -c tilvex-pack -s o -r -d 'output names: PREFIX.gfx, .pal, .map'
complete -c tilvex-pack -l mode -x -a 'wsc_packed wsc ws' -d 'tile format'
complete -c tilvex-pack -l bpp -x -a '2 4' -d 'with --mode wsc: 2bpp colour tiles'
complete -c tilvex-pack -l tile-base -x -d 'the first tile written is this console tile'
complete -c tilvex-pack -l palette-base -x -d 'the first palette written is this console palette'
complete -c tilvex-pack -l palettes -x -d 'use at most n palettes'
complete -c tilvex-pack -l effort -x -a '1 2 3 4 5 6 7 8 9 10' -d 'palette search thoroughness'
complete -c tilvex-pack -l in-palette -x -a '(__tilvex_pack_files "pal|png")' -d 'fixed palettes'
complete -c tilvex-pack -l tiles -x -a '(__tilvex_pack_files gfx)' -d 'start from these tiles'
complete -c tilvex-pack -l color-zero -x -d 'colour 0 as RRGGBB'
complete -c tilvex-pack -l opaque -d 'ws: the opaque palettes'
complete -c tilvex-pack -l transparent -d 'ws: the transparent palettes'
complete -c tilvex-pack -l split -x -d 'cut each map into screens of N or WxH tiles'
complete -c tilvex-pack -l no-flip -d 'store mirror images as tiles of their own'
complete -c tilvex-pack -l no-dedup -d 'store every position\'s tile'
complete -c tilvex-pack -l format -x -a 'binary c asm' -d 'output format'
complete -c tilvex-pack -l compress -x -a 'zx0 zx0-classic lzsa1 lzsa2 aplib' -d 'tiles and maps compressed'
complete -c tilvex-pack -l symbol -x -d 'the C names\' start'
complete -c tilvex-pack -l target -x -a 'wonderful host' -d 'the C and asm target'
complete -c tilvex-pack -l keep-indices -d 'one indexed picture keeps its own indices'
complete -c tilvex-pack -l shades -x -d 'ws: the game\'s shade table, 8 LCD levels'
complete -c tilvex-pack -l nearest-shade -d 'with --shades: a level the table lacks takes its nearest'
complete -c tilvex-pack -l raw-maps -d 'with --compress: the maps stay raw'
complete -c tilvex-pack -l bank -x -a '0 1 L' -d 'the ROM bank\'s sections'
complete -c tilvex-pack -l depfile -r -d 'write a make rule listing every input'
complete -c tilvex-pack -l sprites -x -d 'sprite sheets of WxH-pixel frames'
complete -c tilvex-pack -l pivot -x -d 'sprites: the point the game places'
complete -c tilvex-pack -l front -d 'sprites: in front of screen 2'
complete -c tilvex-pack -l mirrored -d 'sprites: also every frame mirrored'
complete -c tilvex-pack -l reduce -d 'reduce pictures that do not fit to the palettes'
complete -c tilvex-pack -l dither -x -a 'none ordered floyd' -d 'with --reduce: how pixels take the colours'
complete -c tilvex-pack -l dither-weight -x -d 'the dither\'s strength, 0 to 100'
complete -c tilvex-pack -l help -d 'print the usage text'
complete -c tilvex-pack -l version -d 'print the version'
