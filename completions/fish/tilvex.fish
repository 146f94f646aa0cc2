# fish completion for tilvex: the bitmap (.bmp or .png) first, then the mode.

# Directories to walk into and the files with one of the extensions given as
# a regular expression, in any letter case.
function __tilvex_files --argument-names extensions
    set -l token (commandline -ct)
    for path in $token*
        if test -d $path
            echo $path/
        else if string match -qir -- "\.($extensions)\$" $path
            echo $path
        end
    end
end

# True when the word being completed is argument N; unlike
# __fish_is_nth_token, words with a dash count too.
function __tilvex_is_argument --argument-names n
    test (count (commandline -opc)) -eq $n
end

complete -c tilvex -f
complete -c tilvex -n '__tilvex_is_argument 1' -a '(__tilvex_files "bmp|png")'
complete -c tilvex -n '__tilvex_is_argument 1' -l help -d 'print the usage text'
complete -c tilvex -n '__tilvex_is_argument 1' -l version -d 'print the version and the licence'
complete -c tilvex -n '__tilvex_is_argument 2' -a -map -d 'colour tiles, repeated tiles stored once, and a tile map'
complete -c tilvex -n '__tilvex_is_argument 2' -a -4col -d '4-colour planar tiles for the monochrome WonderSwan'
