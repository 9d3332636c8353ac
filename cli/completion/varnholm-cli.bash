# bash completion for varnholm-cli: its options, and folders after -C.
_varnholm_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local i
    # After "--" everything is the project name, which is the user's to type.
    for ((i = 1; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} == -- ]] && return
    done
    case $prev in
        -C | --directory)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            return
            ;;
    esac
    case $cur in
        --directory=*)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -d -P --directory= -- "${cur#--directory=}")
            ;;
        -*)
            mapfile -t COMPREPLY < <(compgen -W '-C --directory= --dry-run --no-clobber --help --version --' -- "$cur")
            [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
            ;;
    esac
    return 0
}
complete -F _varnholm_cli varnholm-cli
