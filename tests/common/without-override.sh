#!/bin/sh
# Runs a test so that file permissions apply to it even when it runs as root:
# the fault tests make folders read-only and expect writes there to fail.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null 2>&1; then
    exec setpriv --inh-caps=-dac_override,-dac_read_search \
        --bounding-set=-dac_override,-dac_read_search -- "$@"
fi
exec "$@"
