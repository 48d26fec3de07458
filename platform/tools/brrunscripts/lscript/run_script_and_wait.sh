#!/bin/sh
# Runs a user's login scripts in the results window and keeps the run going until
# the user closes the results: after the scripts the tool reports that it has
# finished and waits for the window's close.
# TVC_SCRIPT_APPLICATION holds the run-scripts command line; every value in it
# stands in double quotes, escaped for them by the client, so the line is evaluated
# here exactly once and never again.
if [ -z "${TVC_SCRIPT_APPLICATION:-}" ]; then
    echo "run_script_and_wait.sh: TVC_SCRIPT_APPLICATION is not set" >&2
    exit 2
fi
BRSCRIPT_WAIT_FOR_CLOSE=1
export BRSCRIPT_WAIT_FOR_CLOSE
eval "exec $TVC_SCRIPT_APPLICATION"
