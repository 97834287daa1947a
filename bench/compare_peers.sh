#!/bin/bash
# compare_peers.sh BUILD_DIR [PERF_DIR] : the Westfall and Young t-test beside the floor kernel and
# the numpy script of PERF_DIR (default /work/shared/perf), side by side in one run, with the
# machine's load before each figure. Every figure is ns per gene and null sample (wall time).
#   BUILD_DIR needs -DORVANEL_BENCH=ON; the floor kernel is built into BUILD_DIR/peers.
#   Orvanel's lines name the benchmark's test kind: 0 t, 1 Welch, 2 KS, 3 CvM, 5 Lp p = 2, 7 L2.
#   numpy runs on whatever BLAS numpy finds (OpenBLAS only where libopenblas0-pthread is there).
set -e
build=$(cd "$1" && pwd)
perf=${2:-/work/shared/perf}
out=$build/peers
mkdir -p "$out"
[ -x "$out/floor" ] || g++ -O3 -march=native -std=c++17 -pthread "$perf/floor.cpp" -o "$out/floor"
bench=$build/bench/bench_westfall_young
load() { cut -d' ' -f1 /proc/loadavg; }
floor() { # genes nA threads perms
    echo "$(load) floor   $1 x ($2 + $2) threads $3: $("$out/floor" --genes "$1" --nA "$2" --nB "$2" \
        --perms "$4" --threads "$3" | sed -n 's/.*= \([0-9.]*\) ns.*/\1/p')"
}
orvanel() { # benchmark filter
    "$bench" --benchmark_filter="$1" 2>/dev/null | awk -v l="$(load)" '/per_gene/ {
        split($1, a, "/"); v = $0; sub(/.*per_gene_and_sample=/, "", v); sub(/ .*/, "", v);
        print l " Orvanel " a[5] " x (" a[6] " + " a[6] ") threads " a[3] " test " a[2] ": " v }'
}
numpy() { # data file, test
    local t
    t=$(env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE OPENBLAS_NUM_THREADS=1 /usr/bin/python3 \
        "$perf/np_maxt.py" "$1" "$3" --test "$2" | sed -n 's/^time_perms //p')
    echo "$(load) numpy   $(basename "$1") $2 B $3: $(awk -v t="$t" -v g="$4" -v b="$3" \
        'BEGIN { printf "%.3f", t / g / b * 1e9 }')"
}
[ -f "$out/d12558.marr" ] || /usr/bin/python3 "$perf/gen_data.py" "$out/d12558.marr" 12558 43 43
[ -f "$out/d20000.marr" ] || /usr/bin/python3 "$perf/gen_data.py" "$out/d20000.marr" 20000 100 100
for round in 1 2 3; do
    echo "round $round"
    floor 12558 43 1 10000
    orvanel 'Peers/0/1/0/12558/43/10000'
    numpy "$out/d12558.marr" t 2000 12558
    floor 12558 43 8 10000
    orvanel 'Peers/0/(8|15)/0/12558/43/10000'
    floor 12558 43 15 10000
    floor 20000 100 1 10000
    floor 20000 100 8 10000
    orvanel 'Peers/0/(1|8)/0/20000/100/10000'
    numpy "$out/d20000.marr" t 1000 20000
    orvanel 'Peers/[1-7]/1/0/12558/43/2000'
    numpy "$out/d12558.marr" welch 2000 12558
    for a in 10 25 43 100 250; do floor 12558 $a 1 2000; done
    orvanel 'Peers/0/1/0/12558/(10|25|100|250)/2000'
done
