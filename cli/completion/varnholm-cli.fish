# fish completion for varnholm-cli: its options, and folders after -C.
complete -c varnholm-cli -f
complete -c varnholm-cli -s C -l directory -x -a '(__fish_complete_directories)' -d 'Work in DIR instead of the current folder'
complete -c varnholm-cli -l dry-run -d 'Check everything and print what a run would write; touch no file'
complete -c varnholm-cli -l no-clobber -d 'Replace no file: stop when NAME.eww or NAME.ewp exists'
complete -c varnholm-cli -l help -d 'Display help and exit'
complete -c varnholm-cli -l version -d 'Output version information and exit'
