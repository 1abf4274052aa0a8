# SPDX-License-Identifier: MIT
# The command shape every shell script of the tree shares; sourced, POSIX sh.
#
# A script sets PROG (its name as typed, e.g. scripts/tour) and USAGE (the
# text --help prints), sources this file, and reads its options in a loop:
#
#   while [ $# -gt 0 ]; do
#       case $1 in
#           -h | --help) cli_help ;;
#           --memcheck) memcheck=1 ;;
#           --) shift; break ;;
#           -*) cli_unknown "$1" ;;
#           *) break ;;
#       esac
#       shift
#   done
#
# --help prints the usage on standard output and exits 0 before anything is
# done; a wrong invocation gets one line on standard error naming the fault,
# then the usage there too, and exit status 2.  scripts/lib/cli.py gives the
# Python scripts the same behaviour.

# Prints the usage on standard output and exits 0.
cli_help() {
    printf '%s\n' "$USAGE"
    exit 0
}

# cli_usage_error MESSAGE: "PROG: MESSAGE" and the usage on standard error,
# exit 2.
cli_usage_error() {
    printf '%s: %s\n\n%s\n' "$PROG" "$1" "$USAGE" >&2
    exit 2
}

# cli_unknown OPTION: refuses an option the script does not know.
cli_unknown() {
    cli_usage_error "unknown option: $1"
}

# cli_existing_dir DIR: refuses a directory argument that does not exist;
# the scripts never create a directory they were pointed at.
cli_existing_dir() {
    if [ ! -d "$1" ]; then
        cli_usage_error "no such directory: $1"
    fi
}
