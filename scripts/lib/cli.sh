# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# What every shell command of the tree shares; sourced, POSIX sh.
#
# A script sets PROG (its name as typed, e.g. scripts/build) and USAGE (the
# text --help prints), sources this file and reads its options with getopts;
# cli_only_help and cli_defines_only read them for the scripts that take
# nothing more.  Long options come through getopts' "-:" (--help arrives as
# opt "-", OPTARG "help").
#
# --help prints the usage on standard output and exits 0 before anything is
# done; a wrong invocation gets one line on standard error naming the fault,
# then the usage line, and exit status 2.  scripts/lib/cli.py gives the
# Python commands the same behaviour.

# Prints the usage on standard output and exits 0.
cli_help() {
    printf '%s\n' "$USAGE"
    exit 0
}

# cli_usage_error MESSAGE: "PROG: MESSAGE" and the usage line (the first of
# USAGE) on standard error, exit 2.
cli_usage_error() {
    printf '%s: %s\n\n%s\n' "$PROG" "$1" "${USAGE%%
*}" >&2
    exit 2
}

# cli_unknown OPTION: refuses an option the script does not know.
cli_unknown() {
    cli_usage_error "unknown option: $1"
}

# cli_bad_option OPT: what getopts leaves in opt on a fault of a short
# option ("?": unknown, ":": its value missing; OPTARG is the letter).
cli_bad_option() {
    [ "$1" != ":" ] || cli_usage_error "-$OPTARG needs a value"
    cli_unknown "-$OPTARG"
}

# cli_options LETTERS ARG...: reads the options named by the getopts
# letters LETTERS (without -h and --, which it adds), refusing any other;
# each of those options is only checked, the caller passes it on.  OPTIND
# is left past the options.
cli_options() {
    letters=$1
    shift
    while getopts ":h$letters-:" opt; do
        case $opt in
            h) cli_help ;;
            -) case $OPTARG in help) cli_help ;; *) cli_unknown "--$OPTARG" ;; esac ;;
            '?' | :) cli_bad_option "$opt" ;;
        esac
    done
}

# cli_only_help ARG...: takes -h/--help and nothing else.
cli_only_help() {
    cli_options "" "$@"
    shift $((OPTIND - 1))
    cli_no_arguments "$@"
}

# cli_defines_only ARG...: takes -h/--help and -DNAME=VALUE, nothing else.
cli_defines_only() {
    cli_options D: "$@"
    shift $((OPTIND - 1))
    cli_no_arguments "$@"
}

# cli_no_arguments ARG...: refuses arguments left after the options.
cli_no_arguments() {
    [ $# -eq 0 ] || cli_usage_error "unexpected argument: $1"
}

# cli_build_tree DIR: refuses a directory that does not exist (the scripts
# never create a directory they were pointed at) or is not a configured
# build tree.
cli_build_tree() {
    [ -d "$1" ] || cli_usage_error "no such directory: $1"
    [ -f "$1/CMakeCache.txt" ] || cli_usage_error "$1 is not a configured build tree (no CMakeCache.txt)"
}

# cli_say TEXT: a status line, "PROG: TEXT", on standard output.
cli_say() {
    printf '%s: %s\n' "$PROG" "$*"
}
