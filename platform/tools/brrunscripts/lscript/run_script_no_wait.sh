#!/bin/sh
# Runs a user's login scripts in the results window, which closes when they end.
# TVC_SCRIPT_APPLICATION holds the run-scripts command line; every value in it
# stands in double quotes, escaped for them by the client, so the line is evaluated
# here exactly once and never again. BRSCRIPT_RUN_MODE and BRSCRIPT_PAUSE_KEY come
# from the window and pass on unchanged.
if [ -z "${TVC_SCRIPT_APPLICATION:-}" ]; then
    echo "run_script_no_wait.sh: TVC_SCRIPT_APPLICATION is not set" >&2
    exit 2
fi
unset BRSCRIPT_WAIT_FOR_CLOSE
eval "exec $TVC_SCRIPT_APPLICATION"
