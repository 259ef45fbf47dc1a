"""Polling with a deadline: every wait in the harness ends, and says what it waited for."""
import time


class WaitTimeout(AssertionError):
    """A wait ran out of time; the message says what was awaited and what was last seen."""


def wait_until(fn, timeout=10.0, interval=0.05, message=None):
    """Calls fn until it returns a truthy value and returns that value.

    After `timeout` seconds raises WaitTimeout naming `message` (or fn) and the last value.
    Exceptions raised by fn propagate: a broken probe should fail loudly, not be retried.
    """
    deadline = time.monotonic() + timeout
    while True:
        value = fn()
        if value:
            return value
        if time.monotonic() >= deadline:
            what = message or getattr(fn, "__name__", repr(fn))
            raise WaitTimeout(f"timed out after {timeout:g} s waiting for {what} (last value: {value!r})")
        time.sleep(interval)
