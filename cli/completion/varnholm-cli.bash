# bash completion for varnholm-cli: its options, and folders after -C.
_varnholm_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local i
    # Where "=" breaks words (bash's default COMP_WORDBREAKS), --directory=DIR
    # reaches this function as "--directory", "=", "DIR": the folder is then
    # a word of its own, and "=" alone stands for none typed yet.
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = && COMP_CWORD -ge 2 ]]; then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi
    if [[ ${COMP_WORDS[COMP_CWORD]} == = || $prev != "${COMP_WORDS[COMP_CWORD - 1]}" ]]; then
        # Any prefix of --directory that names it alone, as the parser takes it.
        if [[ $prev == --di* && --directory == "$prev"* ]]; then
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        fi
        return 0
    fi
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
