#!/bin/sh
# Runs a user's login scripts with nobody watching.
# TVC_SCRIPT_APPLICATION_HIDE holds the run-scripts command line; every value in it
# stands in double quotes, escaped for them by the client, so the line is evaluated
# here exactly once and never again. The password reaches the tool in BRPassword.
if [ -z "${TVC_SCRIPT_APPLICATION_HIDE:-}" ]; then
    echo "run_script_hide.sh: TVC_SCRIPT_APPLICATION_HIDE is not set" >&2
    exit 2
fi
BRSCRIPT_RUN_MODE=HIDDEN
export BRSCRIPT_RUN_MODE
unset BRSCRIPT_WAIT_FOR_CLOSE
eval "exec $TVC_SCRIPT_APPLICATION_HIDE"
