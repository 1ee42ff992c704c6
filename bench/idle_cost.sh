#!/usr/bin/env bash
# The program's cost while it sits idle: its window open, nothing playing, its audio running through
# a JACK server with the dummy driver (44.1 kHz, 512 frames).
#
#   bench/idle_cost.sh [path to the "Orvanta Trial" program] [seconds, default 30]
#
# Starts its own virtual display (Xvfb), its own privately named JACK server and the program with
# a temporary HOME, lets it settle for 5 s, then reads /proc over the measured time:
#   - CPU of the program's own threads and of the JACK server, in % of one core;
#   - wake-ups per second of each of the program's threads (voluntary context switches: each is
#     the thread going to sleep, so each one follows a wake-up).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
app="${1:-$root/build/release/OrvantaTrial_artefacts/Release/Standalone/Orvanta Trial}"
seconds="${2:-30}"
[ -x "$app" ] || { echo "idle_cost: no program at $app" >&2; exit 1; }

work="$(mktemp -d)"
server="orvanta-idle-$$"
pids=()
# The program first, then the server, then the display, each waited for: a JACK server that goes
# while its client is still leaving keeps its entry in the machine's table of servers.
cleanup() {
  for (( i = ${#pids[@]} - 1; i >= 0; i-- )); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

display=":$(( 300 + $$ % 500 ))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=("$!")
JACK_DEFAULT_SERVER="$server" JACK_NO_AUDIO_RESERVATION=1 \
  jackd --no-realtime -d dummy -r 44100 -p 512 >"$work/jack.log" 2>&1 &
jack_pid=$!
pids+=("$jack_pid")
jack_wait --wait --timeout 20 --server "$server" >/dev/null 2>&1

mkdir -p "$work/home/.config"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" DISPLAY="$display" JACK_DEFAULT_SERVER="$server" \
  "$app" >"$work/program.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")

for _ in $(seq 300); do
  DISPLAY="$display" xdotool search --onlyvisible --name '^Orvanta Trial$' >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 5

ticks="$(getconf CLK_TCK)"
cpu_of() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
# Per thread: id, name, voluntary context switches, CPU ticks.
switches_of_threads() {
  for task in /proc/"$1"/task/*; do
    printf '%s %s %s %s\n' "${task##*/}" "$(tr ' ' '_' <"$task/comm")" \
      "$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status")" \
      "$(sed 's/.*) //' "$task/stat" | awk '{ print $12 + $13 }')"
  done
}

app_cpu0="$(cpu_of "$app_pid")"; jack_cpu0="$(cpu_of "$jack_pid")"
switches_of_threads "$app_pid" >"$work/before"
sleep "$seconds"
app_cpu1="$(cpu_of "$app_pid")"; jack_cpu1="$(cpu_of "$jack_pid")"
switches_of_threads "$app_pid" >"$work/after"

awk -v t="$ticks" -v s="$seconds" -v a="$((app_cpu1 - app_cpu0))" -v j="$((jack_cpu1 - jack_cpu0))" 'BEGIN {
  printf "program CPU: %.2f %% of a core\n", 100 * a / t / s
  printf "JACK server CPU: %.2f %% of a core\n", 100 * j / t / s
  printf "together: %.2f %% of a core\n", 100 * (a + j) / t / s
}'
echo "by thread: wake-ups per second, CPU in % of a core"
join <(sort "$work/before") <(sort "$work/after") |
  awk -v s="$seconds" -v t="$ticks" '{ rate = ($6 - $3) / s; cpu = 100 * ($7 - $4) / t / s; total += rate
                                       if (rate >= 0.05 || cpu > 0) printf "  %-16s %8.1f %8.2f\n", $2, rate, cpu }
                                     END { printf "  %-16s %8.1f\n", "all threads", total }'
