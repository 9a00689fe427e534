#!/usr/bin/env python3
"""Ctrl-C on a terminal while the program's progress line is shown: the
line is cleared and the status is 130, as on Linux.  For the Windows
program under Wine, whose console turns the terminal's ^C into the
console's control event, which the program's handler takes.

    interrupt.py EMULATOR... PROGRAM"""
import os
import pty
import random
import re
import select
import signal
import sys
import tempfile
import time


def main():
    command = sys.argv[1:]
    with tempfile.NamedTemporaryFile('w', suffix='.txt', delete=False) as f:
        rng = random.Random(7)
        f.write('\n'.join(repr(rng.gauss(0, 1)) for _ in range(20000)) + '\n')
    try:
        pid, fd = pty.fork()
        if pid == 0:
            os.execvp(command[0], command + ['-m', '5', '-p', '99999', f.name])
        seen, sent, start = b'', None, time.time()
        while time.time() - start < 120:
            ready, _, _ = select.select([fd], [], [], 0.1)
            if ready:
                try:
                    data = os.read(fd, 4096)
                except OSError:
                    break
                if not data:
                    break
                seen += data
            if sent is None and re.search(rb'\] \d+/\d+', seen) and time.time() - start > 1:
                os.write(fd, b'\x03')
                sent = len(seen)
        else:
            os.kill(pid, signal.SIGKILL)
        _, status = os.waitpid(pid, 0)
    finally:
        os.unlink(f.name)
    status = os.waitstatus_to_exitcode(status)
    # what the terminal shows last: the text after the last carriage return,
    # without the console's escape sequences and blanks
    last = re.sub(rb'\x1b\[[0-9;?]*[A-Za-z]', b'', seen.split(b'\r')[-1]).strip()
    failures = []
    if sent is None:
        failures.append('no progress line was shown')
    if status != 130:
        failures.append(f'status {status}, not 130')
    if last:
        failures.append(f'the line was left: {last!r}')
    for f in failures:
        print('FAIL', f)
    if not failures:
        print('interrupted at the progress line: cleared, status 130')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
