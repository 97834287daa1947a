#!/usr/bin/env bash
# Times the KS and CvM jobs of untied.txt and tied.txt, each job file on its own, in FOLDER (which
# holds the .marr files of make_ties.py).  run.sh FOLDER ORVANEL
set -euo pipefail
folder=$1
exe=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
here=$(cd "$(dirname "$0")" && pwd)
for title in untied tied; do
    for job in ks cvm; do
        work=$folder/run_${title}_$job
        rm -rf "$work" && mkdir -p "$work"
        cp "$folder/$title.marr" "$work/"
        # One job of the two: the KS job alone, or the CvM job reading the data itself.
        if [ $job = ks ]; then
            sed -n '1,/^;/p' "$here/$title.txt" >"$work/$title.txt"
        else
            { echo "Data file: $title"; sed -n '/Test method: C/,/^;/p' "$here/$title.txt"; } >"$work/$title.txt"
        fi
        start=$(date +%s.%N)
        (cd "$work" && "$exe" "$title.txt" >/dev/null)
        end=$(date +%s.%N)
        printf '%-7s %-4s %8.2f s\n' "$title" "$job" "$(echo "$end - $start" | bc)"
    done
done
