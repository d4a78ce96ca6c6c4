// The empty script of the start-up benchmark, run in the script-runtime mode.
