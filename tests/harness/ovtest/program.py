"""Programs under test: started in their own process group, output kept in files."""
import os
import signal
import subprocess
import tempfile

from .waiting import WaitTimeout, wait_until


class Program:
    """One started binary. Use as a context manager: leaving it ends the whole process group.

    stdout and stderr go to files (readable any time through stdout()/stderr()), so a chatty
    program can never block on a full pipe.
    """

    def __init__(self, argv, env=None, cwd=None, log_dir=None):
        self.argv = [str(a) for a in argv]
        self._own_log_dir = log_dir is None
        self.log_dir = log_dir or tempfile.mkdtemp(prefix="ovtest-program-")
        base = os.path.basename(self.argv[0])
        self.stdout_path = _unique_path(self.log_dir, base + ".stdout")
        self.stderr_path = _unique_path(self.log_dir, base + ".stderr")
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.process = subprocess.Popen(
                self.argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                start_new_session=True)
        self.pid = self.process.pid
        self._printed = False

    def __enter__(self):
        return self

    def __exit__(self, exc_type, exc, tb):
        self.terminate()
        if exc_type is not None:
            self.print_output()
        self.close()

    def stdout(self):
        return _read_text(self.stdout_path)

    def stderr(self):
        return _read_text(self.stderr_path)

    def running(self):
        return self.process.poll() is None

    def wait(self, timeout=10.0):
        """Waits for the exit status; raises WaitTimeout (with the stderr tail) if still running."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise WaitTimeout(
                f"{self.argv[0]} still running after {timeout:g} s; stderr ends with:\n"
                + self.stderr()[-2000:]) from None

    def terminate(self, grace=3.0):
        """SIGTERM to the process group, SIGKILL to what is left after `grace` seconds."""
        _signal_group(self.pid, signal.SIGTERM)
        try:
            self.process.wait(grace)
        except subprocess.TimeoutExpired:
            pass
        # The leader may have gone while children of its group linger.
        _signal_group(self.pid, signal.SIGKILL)
        if self.process.poll() is None:
            self.process.wait()
        return self.process.returncode

    def kill(self):
        _signal_group(self.pid, signal.SIGKILL)
        return self.process.wait()

    def descendants(self):
        return descendants(self.pid)

    def wait_for_descendant(self, name, timeout=10.0):
        """Waits for a descendant process whose executable is `name` (e.g. WebKitWebProcess)."""
        def found():
            return [p for p in descendants(self.pid) if p.name == name]
        return wait_until(found, timeout, message=f"a {name} process under {self.argv[0]}")[0]

    def print_output(self):
        """Prints the tails of stderr and stdout to stderr, once, for a failed test's log."""
        if self._printed:
            return
        self._printed = True
        import sys
        print(f"--- {self.argv[0]} stderr ---\n{self.stderr()[-4000:]}", file=sys.stderr)
        print(f"--- {self.argv[0]} stdout ---\n{self.stdout()[-4000:]}", file=sys.stderr)

    def close(self):
        if self._own_log_dir:
            for path in (self.stdout_path, self.stderr_path):
                try:
                    os.unlink(path)
                except FileNotFoundError:
                    pass
            try:
                os.rmdir(self.log_dir)
            except OSError:
                pass


class ProcessInfo:
    """A snapshot of one process from /proc."""

    def __init__(self, pid, ppid, name, cmdline):
        self.pid, self.ppid, self.name, self.cmdline = pid, ppid, name, cmdline

    def environ(self):
        return process_environ(self.pid)

    def __repr__(self):
        return f"ProcessInfo(pid={self.pid}, name={self.name!r})"


def processes():
    """Every process visible in /proc (in the test namespace: only the test's own)."""
    result = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        info = _process_info(int(entry))
        if info:
            result.append(info)
    return result


def descendants(pid):
    """All processes below pid (children, grandchildren, ...), from one /proc snapshot."""
    children = {}
    for p in processes():
        children.setdefault(p.ppid, []).append(p)
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child.pid)
    return found


def process_environ(pid):
    """The environment a process started with, as a dict."""
    with open(f"/proc/{pid}/environ", "rb") as f:
        raw = f.read()
    env = {}
    for item in raw.split(b"\0"):
        if b"=" in item:
            key, _, value = item.partition(b"=")
            env[key.decode(errors="replace")] = value.decode(errors="replace")
    return env


def _process_info(pid):
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            stat = f.read().decode(errors="replace")
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            cmdline = [a.decode(errors="replace") for a in f.read().split(b"\0") if a]
    except (FileNotFoundError, ProcessLookupError, PermissionError):
        return None
    # The command name sits in parentheses and may itself hold spaces or parentheses.
    ppid = int(stat[stat.rindex(")") + 2:].split()[1])
    name = os.path.basename(cmdline[0]) if cmdline else stat[stat.index("(") + 1:stat.rindex(")")]
    return ProcessInfo(pid, ppid, name, cmdline)


def _signal_group(pid, sig):
    try:
        os.killpg(pid, sig)
    except (ProcessLookupError, PermissionError):
        pass


def _read_text(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode(errors="replace")
    except FileNotFoundError:
        return ""


def _unique_path(folder, name):
    path, n = os.path.join(folder, name), 1
    while os.path.exists(path):
        n += 1
        path = os.path.join(folder, f"{name}.{n}")
    return path


def is_alive(pid):
    """True while the process exists and is not a zombie."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            stat = f.read().decode(errors="replace")
    except (FileNotFoundError, ProcessLookupError):
        return False
    return stat[stat.rindex(")") + 2:].split()[0] not in ("Z", "X")


def wait_gone(pid, timeout=5.0):
    """Waits until a process (not necessarily our child) has ended."""
    return wait_until(lambda: not is_alive(pid), timeout, message=f"process {pid} to end")
