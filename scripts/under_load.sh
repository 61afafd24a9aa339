#!/usr/bin/env bash
# Runs a command as a loaded CI machine would: busy loops on every core
# (SNV_BUSY_LOOPS, default 8) and heavy loopback traffic beside it (short
# connections to a local listener, each on a new ephemeral port, and
# listeners bound to ephemeral ports, opened and closed thousands of times a
# second). The load ends with the command, and by itself after
# SNV_LOAD_SECONDS (default 3600). The command's exit code is the script's.
#
#   scripts/under_load.sh ctest --test-dir build-test -R 'Real|Ftp|RequestFlow' -j8 --output-on-failure
set -uo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGUMENTS...]" >&2
  exit 2
fi
loops=${SNV_BUSY_LOOPS:-8}
seconds=${SNV_LOAD_SECONDS:-3600}

load=()
for _ in $(seq "$loops"); do
  timeout "$seconds" sh -c 'while :; do :; done' &
  load+=($!)
done

# Loopback traffic only (127.0.0.1), bounded in time.
python3 - "$seconds" <<'EOF' &
import multiprocessing, socket, sys, time

def listener(port_queue, stop_at):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", 0))
    s.listen(4096)
    s.settimeout(0.5)
    port_queue.put(s.getsockname()[1])
    while time.time() < stop_at:
        try:
            s.accept()[0].close()
        except OSError:
            pass

def connector(port, stop_at):
    while time.time() < stop_at:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
        except OSError:
            time.sleep(0.001)

def binder(stop_at):
    held = []
    while time.time() < stop_at:
        try:
            s = socket.socket()
            s.bind(("127.0.0.1", 0))
            s.listen(1)
            held.append(s)
        except OSError:
            time.sleep(0.001)
        if len(held) > 500:
            for s in held[:250]:
                s.close()
            del held[:250]

if __name__ == "__main__":
    stop_at = time.time() + float(sys.argv[1])
    ports = multiprocessing.Queue()
    procs = [multiprocessing.Process(target=listener, args=(ports, stop_at))]
    procs[0].start()
    port = ports.get()
    procs += [multiprocessing.Process(target=connector, args=(port, stop_at)) for _ in range(4)]
    procs.append(multiprocessing.Process(target=binder, args=(stop_at,)))
    for p in procs[1:]:
        p.start()
    for p in procs:
        p.join()
EOF
churn=$!

"$@"
status=$?
kill "${load[@]}" 2>/dev/null
pkill -P "$churn" 2>/dev/null
kill "$churn" 2>/dev/null
wait 2>/dev/null
exit $status
