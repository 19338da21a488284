"""Child processes and the server simulator for the run scripts (soak.py,
longrun.py): output read line by line by a thread, bounded waits for a line,
orderly and forced stops, the memory and descriptors of a Linux process, and
nuvsim started on free loopback ports with its control lines."""

import os
import re
import signal
import subprocess
import threading
import time


class Lines:
    """The lines a stream carries, collected by a thread (with the monotonic
    time each arrived), with waits. An echo file gets each line as it comes."""

    def __init__(self, stream, echo_file=None):
        self.lines = []
        self.times = []
        self.cond = threading.Condition()
        self.ended = False
        self.echo = echo_file
        self.thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self.thread.start()

    def _read(self, stream):
        for raw in iter(stream.readline, b''):
            line = raw.decode('latin-1').rstrip('\r\n')
            if self.echo:
                self.echo.write(line + '\n')
                self.echo.flush()
            with self.cond:
                self.lines.append(line)
                self.times.append(time.monotonic())
                self.cond.notify_all()
        with self.cond:
            self.ended = True
            self.cond.notify_all()

    def count(self):
        with self.cond:
            return len(self.lines)

    def timed(self):
        """(time, line) of every line so far."""
        with self.cond:
            return list(zip(self.times, self.lines))

    def wait(self, pattern, start, timeout):
        """The first line from index start on that matches, and its index;
        (None, index reached) after timeout seconds or at the stream's end."""
        rx = re.compile(pattern)
        deadline = time.monotonic() + timeout
        i = start
        with self.cond:
            while True:
                while i < len(self.lines):
                    m = rx.search(self.lines[i])
                    if m:
                        return m, i
                    i += 1
                left = deadline - time.monotonic()
                if left <= 0 or self.ended:
                    return None, i
                self.cond.wait(min(left, 0.5))

    def grep(self, pattern, start=0):
        rx = re.compile(pattern)
        with self.cond:
            return [l for l in self.lines[start:] if rx.search(l)]


def stop_process(proc, timeout=10):
    """Ends a child: its input closed, then terminate, then kill."""
    if proc is None or proc.poll() is not None:
        return
    try:
        proc.stdin.close()
    except (OSError, AttributeError):
        pass
    try:
        proc.wait(timeout)
        return
    except subprocess.TimeoutExpired:
        pass
    proc.terminate()
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


class Program:
    """A child process in its own process group, standard output collected
    (and kept in <cwd>/<name>.out), standard error in <cwd>/<name>.err."""

    def __init__(self, name, argv, cwd, stdin=True, env=None):
        self.name = name
        self.log = open(os.path.join(cwd, name + '.out'), 'w', encoding='latin-1')
        self.proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.PIPE if stdin else subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=open(os.path.join(cwd, name + '.err'), 'wb'),
                                     env=env, start_new_session=True)
        self.out = Lines(self.proc.stdout, self.log)

    @property
    def lines(self):
        """(time, line) of every line so far."""
        return self.out.timed()

    def send(self, text):
        try:
            self.proc.stdin.write((text + '\n').encode())
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError, ValueError, AttributeError):
            pass

    def running(self):
        return self.proc.poll() is None

    def wait_line(self, pattern, timeout, start=0):
        """Index of the first line from start matching pattern, or -1."""
        m, i = self.out.wait(pattern, start, timeout)
        return i if m else -1

    def stop(self, quit_line=None, timeout=20):
        """Asks it to end (quit_line), then ends its process group."""
        if quit_line is not None and self.running():
            self.send(quit_line)
        deadline = time.monotonic() + timeout
        while self.running() and time.monotonic() < deadline:
            time.sleep(0.05)
        if self.running():
            try:
                os.killpg(self.proc.pid, signal.SIGTERM)
            except OSError:
                pass
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()
        self.out.thread.join(5)
        self.log.close()
        return self.proc.returncode


class SetupError(Exception):
    pass


class Sim:
    """nuvsim with one server per listen entry ('map' or 'redirect'), each on
    a free loopback port: ports[i] is server i's, port the first one's.
    Control lines go to its standard input; its record is prog.out."""

    def __init__(self, command, workdir, listen=('map',), extra=(), env=None, start_wait=120):
        argv = list(command)
        for kind in listen:
            argv += ['--listen', f'127.0.0.1:0,{kind}']
        self.prog = Program('sim', argv + list(extra), workdir, env=env)
        self.lines = self.prog.out
        self.ports = {}
        for s in range(len(listen)):
            m, _ = self.lines.wait(rf'S{s} \w+ server on 127\.0\.0\.1:(\d+)', 0, start_wait)
            if not m:
                self.prog.stop('quit', 5)
                raise SetupError('nuvsim did not start')
            self.ports[s] = int(m.group(1))
        self.port = self.ports[0]

    def send(self, line):
        self.prog.send(line)

    def command(self, text, timeout=20):
        """Sends a control line; returns its answer (the line after '> ')."""
        start = self.lines.count()
        self.prog.send(text)
        m, i = self.lines.wait(r'^> ', start, timeout)
        return self.lines.lines[i][2:] if m else None

    def stop(self, timeout=10):
        return self.prog.stop('quit', timeout)


def vm_rss_kb(pid):
    """Resident memory (VmRSS) of a Linux process in KiB, or None."""
    try:
        with open(f'/proc/{pid}/status') as f:
            for line in f:
                if line.startswith('VmRSS:'):
                    return int(line.split()[1])
    except (OSError, ValueError):
        pass
    return None


def open_fds(pid):
    """Open descriptors of a Linux process, or None."""
    try:
        return len(os.listdir(f'/proc/{pid}/fd'))
    except OSError:
        return None


def descendants(pid):
    """The process and all its descendants (wine-run.sh starts the Wine process as a child)."""
    children = {}
    for p in filter(str.isdigit, os.listdir('/proc')):
        try:
            with open(f'/proc/{p}/stat') as f:
                stat = f.read()
            ppid = int(stat[stat.rindex(')') + 2:].split()[1])
            children.setdefault(ppid, []).append(int(p))
        except (OSError, ValueError):
            pass
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children.get(p, []))
    return out
