#!/bin/sh
# Backs up the files named on the command line into a dated folder.
set -eu

backup_dir="${HOME}/backups/$(date +%Y-%m-%d)"
count=0

copy_one() {
    local source="$1"
    if [ -f "$source" ]; then
        cp -p "$source" "$backup_dir/" && count=$((count + 1))
    else
        echo "skipped: $source" >&2
    fi
}

mkdir -p "$backup_dir"
for file in "$@"; do
    copy_one "$file"
done
echo 'done' | tee -a "$backup_dir/log.txt" > /dev/null
exit 0
