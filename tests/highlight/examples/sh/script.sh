#!/bin/sh
# Rotate the logs in $LOGDIR, keeping $KEEP copies.
set -e

LOGDIR=${1:-/var/log/app}
KEEP=5
TZ=UTC; export TZ

rotate() {
    file="$1"
    i=$KEEP
    while [ $i -gt 1 ]; do
        prev=$((i - 1))
        if test -f "$file.$prev.gz"; then
            mv "$file.$prev.gz" "$file.$i.gz"
        fi
        i=$prev
    done
    gzip -c "$file" > "$file.1.gz" && : > "$file"
}

for f in "$LOGDIR"/*.log; do
    case "$f" in
        *debug*) echo "skipping $f" ;;
        *) rotate "$f" ;;
    esac
done
exit 0
