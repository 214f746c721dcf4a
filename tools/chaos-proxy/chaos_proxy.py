#!/usr/bin/env python3
"""A TCP proxy that misbehaves on purpose, for trying the app on a bad network.

It listens where the app connects (by default port 8443 on 127.0.0.1 and
::1, the deployment's port) and forwards every connection to the catalogue
host on another port. A share of the connections (--fault-rate) gets one
fault, picked at random:

  drop    the connection is closed at once, before anything is forwarded;
  cut     it is cut after 1..--max-cut-kb kB in one direction (app to host,
          or host to app), both sides closed without a goodbye;
  delay   nothing is forwarded for --delay-min..--delay-max seconds.

It works on bytes only, so TLS passes through unchanged and the host's own
certificate is what the app checks. The host must hand out this proxy's port
in its configuration, or the app goes round the proxy after its first
request:

  lumora-catalog serve --port 9443 --public-port 8443
  tools/chaos-proxy/chaos_proxy.py --target-port 9443 --fault-rate 0.15

One line per fault goes to stderr, and a summary when the proxy stops
(Ctrl-C, SIGTERM, or --duration running out). The first line says where it
listens; with --listen-port 0 it picks a port free on every listen address.
The same --seed gives the same faults for the same order of connections.
"""

import argparse
import asyncio
import itertools
import random
import signal
import socket
import sys
import time

CHUNK = 64 * 1024
FAULTS = ("drop", "cut", "delay")


def log(text):
    print(f"chaos: {text}", file=sys.stderr, flush=True)


class Stats:
    def __init__(self):
        self.connections = 0
        self.faults = {name: 0 for name in FAULTS}
        self.cuts_fired = 0
        self.upstream_failures = 0
        self.bytes_up = 0
        self.bytes_down = 0
        self.started = time.monotonic()

    def summary(self):
        faulty = sum(self.faults.values())
        share = faulty / self.connections if self.connections else 0.0
        kinds = ", ".join(f"{name} {count}" for name, count in self.faults.items())
        return (
            f"summary: {self.connections} connections in {time.monotonic() - self.started:.0f} s, "
            f"{faulty} with a fault ({share:.0%}): {kinds} ({self.cuts_fired} cuts reached); "
            f"{self.upstream_failures} could not reach the host; "
            f"{self.bytes_up} bytes app->host, {self.bytes_down} bytes host->app"
        )


class Cut:
    """The byte budget of the one direction a cut applies to."""

    def __init__(self, direction, limit):
        self.direction = direction
        self.limit = limit
        self.passed = 0
        self.fired = False


class Proxy:
    def __init__(self, args):
        self.args = args
        self.rng = random.Random(args.seed)
        self.stats = Stats()
        self.numbers = itertools.count(1)
        self.tasks = set()

    def plan(self):
        """The fault of the next connection, or None. Drawn when the
        connection arrives, so the same seed and the same order of
        connections give the same faults."""
        if self.rng.random() >= self.args.fault_rate:
            return None
        kind = self.rng.choice(self.args.faults)
        if kind == "cut":
            direction = self.rng.choice(("app->host", "host->app"))
            return ("cut", Cut(direction, self.rng.randint(1024, self.args.max_cut_kb * 1024)))
        if kind == "delay":
            return ("delay", self.rng.uniform(self.args.delay_min, self.args.delay_max))
        return ("drop", None)

    async def handle(self, client_reader, client_writer):
        task = asyncio.current_task()
        self.tasks.add(task)
        number = next(self.numbers)
        self.stats.connections += 1
        peer = client_writer.get_extra_info("peername")
        who = f"#{number} from {format_address(peer)}"
        fault, detail = self.plan() or (None, None)
        if fault:
            self.stats.faults[fault] += 1
        upstream_writer = None
        try:
            if fault == "drop":
                log(f"{who}: drop at once")
                abort(client_writer)
                return
            if fault == "delay":
                log(f"{who}: delay {detail:.1f} s")
                await asyncio.sleep(detail)
            try:
                upstream_reader, upstream_writer = await asyncio.wait_for(
                    asyncio.open_connection(self.args.target_host, self.args.target_port), 10
                )
            except (OSError, asyncio.TimeoutError) as e:
                self.stats.upstream_failures += 1
                log(f"{who}: host {self.args.target_host}:{self.args.target_port} not reached: {e}")
                abort(client_writer)
                return
            cut = detail if fault == "cut" else None
            closed = asyncio.Event()
            up = asyncio.ensure_future(
                self.pipe(client_reader, upstream_writer, "app->host", cut, closed, client_writer)
            )
            down = asyncio.ensure_future(
                self.pipe(upstream_reader, client_writer, "host->app", cut, closed, upstream_writer)
            )
            try:
                await asyncio.gather(up, down)
            finally:
                up.cancel()
                down.cancel()
            if cut:
                if cut.fired:
                    self.stats.cuts_fired += 1
                    log(f"{who}: cut {cut.direction} after {cut.passed} bytes")
                else:
                    log(
                        f"{who}: cut {cut.direction} planned at {cut.limit} bytes, not reached "
                        f"(the connection ended after {cut.passed})"
                    )
        except asyncio.CancelledError:
            pass
        finally:
            # Both directions have ended (or were cut): nothing is left to
            # pass on, so a plain close is enough.
            for writer in (client_writer, upstream_writer):
                if writer and not writer.is_closing():
                    writer.close()
            self.tasks.discard(task)

    async def pipe(self, reader, writer, direction, cut, closed, other_writer):
        """Copies one direction until its end, a cut, or the other direction's cut."""
        budget = cut if cut and cut.direction == direction else None
        try:
            while not closed.is_set():
                data = await reader.read(CHUNK)
                if not data:
                    # A half close is passed on: the other direction may
                    # still be sending.
                    if writer.can_write_eof() and not writer.is_closing():
                        writer.write_eof()
                    return
                if budget:
                    room = budget.limit - budget.passed
                    data = data[:room]
                    budget.passed += len(data)
                self.count(direction, len(data))
                writer.write(data)
                await writer.drain()
                if budget and budget.passed >= budget.limit:
                    budget.fired = True
                    closed.set()
                    abort(writer)
                    abort(other_writer)
                    return
        except (ConnectionError, OSError):
            # One side went away: so does the other.
            closed.set()
            abort(writer)
            abort(other_writer)

    def count(self, direction, n):
        if direction == "app->host":
            self.stats.bytes_up += n
        else:
            self.stats.bytes_down += n


def abort(writer):
    """Closes without waiting for buffered data: a cut is a cut."""
    transport = writer.transport
    if not transport.is_closing():
        transport.abort()


def format_address(peer):
    if not peer:
        return "?"
    host, port = peer[0], peer[1]
    return f"[{host}]:{port}" if ":" in host else f"{host}:{port}"


def listening_sockets(hosts, port):
    """One bound socket per listen address, all on the same port. Port 0
    picks one that every address has free."""
    for _ in range(50 if port == 0 else 1):
        sockets = []
        chosen = port
        try:
            for host in hosts:
                family = socket.AF_INET6 if ":" in host else socket.AF_INET
                s = socket.socket(family, socket.SOCK_STREAM)
                sockets.append(s)
                s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
                if family == socket.AF_INET6:
                    s.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
                s.bind((host, chosen))
                chosen = s.getsockname()[1]
                s.listen(128)
                s.setblocking(False)
            return chosen, sockets
        except OSError as e:
            for s in sockets:
                s.close()
            error = e
    raise OSError(f"cannot listen on port {port} of {', '.join(hosts)}: {error}")


def parse_args(argv):
    p = argparse.ArgumentParser(
        description="TCP proxy with random drops, cuts and delays, in front of the catalogue host.",
        epilog="Example: lumora-catalog serve --port 9443 --public-port 8443, then "
        "chaos_proxy.py --target-port 9443 --fault-rate 0.15",
    )
    p.add_argument("--listen-port", type=int, default=8443, help="port the app connects to (default 8443; 0: any)")
    p.add_argument(
        "--listen-host",
        action="append",
        help="address to listen on, repeatable (default: 127.0.0.1 and ::1)",
    )
    p.add_argument("--target-port", type=int, required=True, help="port the catalogue host listens on")
    p.add_argument("--target-host", default="127.0.0.1", help="address of the catalogue host (default 127.0.0.1)")
    p.add_argument(
        "--fault-rate", type=float, default=0.15, help="share of connections that get a fault (default 0.15)"
    )
    p.add_argument("--seed", type=int, help="random seed (default: a new one, printed at start)")
    p.add_argument(
        "--faults",
        default=",".join(FAULTS),
        help="faults to pick from, comma-separated (default: drop,cut,delay)",
    )
    p.add_argument("--max-cut-kb", type=int, default=64, help="a cut comes after 1..N kB (default 64)")
    p.add_argument("--delay-min", type=float, default=2.0, help="shortest delay in seconds (default 2)")
    p.add_argument("--delay-max", type=float, default=6.0, help="longest delay in seconds (default 6)")
    p.add_argument("--duration", type=float, help="stop after this many seconds")
    args = p.parse_args(argv)
    args.listen_host = args.listen_host or ["127.0.0.1", "::1"]
    args.faults = [f.strip() for f in args.faults.split(",") if f.strip()]
    unknown = [f for f in args.faults if f not in FAULTS]
    if unknown or not args.faults:
        p.error(f"--faults takes some of {', '.join(FAULTS)}")
    if not 0.0 <= args.fault_rate <= 1.0:
        p.error("--fault-rate takes a share from 0 to 1")
    if args.max_cut_kb < 1:
        p.error("--max-cut-kb must be at least 1")
    if not 0 <= args.delay_min <= args.delay_max:
        p.error("--delay-min must be between 0 and --delay-max")
    if not 0 <= args.listen_port <= 65535 or not 1 <= args.target_port <= 65535:
        p.error("ports are 1..65535 (--listen-port may be 0)")
    if args.seed is None:
        args.seed = random.SystemRandom().randrange(2**32)
    return args


async def main(argv):
    args = parse_args(argv)
    proxy = Proxy(args)
    try:
        port, sockets = listening_sockets(args.listen_host, args.listen_port)
    except OSError as e:
        log(str(e))
        return 1
    servers = [await asyncio.start_server(proxy.handle, sock=s) for s in sockets]
    places = " and ".join(format_address((h, port)) for h in args.listen_host)
    log(
        f"listening on {places}, forwarding to {args.target_host}:{args.target_port}; "
        f"fault rate {args.fault_rate}, faults {','.join(args.faults)}, seed {args.seed}"
    )

    stop = asyncio.Event()
    loop = asyncio.get_running_loop()
    for sig in (signal.SIGINT, signal.SIGTERM):
        loop.add_signal_handler(sig, stop.set)
    if args.duration is not None:
        loop.call_later(args.duration, stop.set)
    await stop.wait()

    for server in servers:
        server.close()
    for task in list(proxy.tasks):
        task.cancel()
    await asyncio.gather(*proxy.tasks, return_exceptions=True)
    log(proxy.stats.summary())
    return 0


if __name__ == "__main__":
    sys.exit(asyncio.run(main(sys.argv[1:])))
