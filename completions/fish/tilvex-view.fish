# fish completion for tilvex-view: its options, each value's kind of file, and
# the graphics file.

# Directories to walk into and the files with one of the extensions given as
# a regular expression, in any letter case.
function __tilvex_view_files --argument-names extensions
    set -l token (commandline -ct)
    for path in $token*
        if test -d $path
            echo $path/
        else if string match -qir -- "\.($extensions)\$" $path
            echo $path
        end
    end
end

complete -c tilvex-view -f
complete -c tilvex-view -a '(__tilvex_view_files gfx)'
complete -c tilvex-view -l width -x -d 'tiles per row'
complete -c tilvex-view -l scale -x -d 'show every pixel as n x n pixels'
complete -c tilvex-view -l pal -x -a '(__tilvex_view_files pal)' -d 'colours from a palette file'
complete -c tilvex-view -l shade -x -a '(__tilvex_view_files shade)' -d 'ws: the shade table'
complete -c tilvex-view -l map -x -a '(__tilvex_view_files map)' -d 'place and mirror the tiles as a map file says'
complete -c tilvex-view -l mono -d 'the graphics file holds mono tiles (tilvex -4col)'
complete -c tilvex-view -l native -d "map entries are the console's screen entries"
complete -c tilvex-view -l mode -x -a 'wsc_packed wsc ws' -d "the console's tile format (implies --native)"
complete -c tilvex-view -l bpp -x -a '2 4' -d 'with --mode wsc: 2bpp colour tiles'
complete -c tilvex-view -l tile-base -x -d "the console tile of the graphics file's first tile"
complete -c tilvex-view -l palette-base -x -d "the console palette of the palette file's first palette"
complete -c tilvex-view -s o -x -a '(__tilvex_view_files "bmp|png")' -d 'the bitmap to write'
complete -c tilvex-view -l help -d 'print the usage text'
complete -c tilvex-view -l version -d 'print the version'
complete -c tilvex-view -l sprites -r -d 'draw PREFIX.spr, .gfx and .pal as a contact sheet'
