#!/usr/bin/env python3
"""The program of another platform (run through an emulator: Wine, qemu)
against this machine's: the same standard output byte for byte, the same
messages and the same exit status, on every fixture series of the R
package (its cases' options, csv), on the sunspots in every format and
radius kind with permutations, from standard input, and on refusals.

    sameprogram.py HOST-PROGRAM SOURCE-TREE EMULATOR... PROGRAM

Exits 77 (skipped) when HOST-PROGRAM is not there."""
import csv
import os
import subprocess
import sys
import tempfile

host, tree, foreign = sys.argv[1], sys.argv[2], sys.argv[3:]
if not os.path.exists(host):
    print(f'sameprogram: no program of this machine at {host} (build the default preset first): skipped')
    sys.exit(77)
fixtures = os.path.join(tree, 'tests', 'fixtures')


def runs():
    """(name, arguments, standard input) of every comparison."""
    xs = {}
    with open(os.path.join(fixtures, 'series.csv')) as f:
        for row in csv.DictReader(f):
            xs.setdefault(row['case'], []).append(repr(float.fromhex(row['x'])))
    with open(os.path.join(fixtures, 'cases.csv')) as f:
        for c in csv.DictReader(f):
            if c['case'] not in xs:  # the sunspots, below
                continue
            name = f"case{c['case']}.txt"
            with open(name, 'w') as out:
                out.write('\n'.join(xs[c['case']]) + '\n')
            args = ['-f', 'csv', '-m', c['m']]
            args += ['--eps', c['eps']] if c['eps'] else ['--eps-sd', c['eps_sd']]
            if c['permutations'] != '0':
                args += ['-p', c['permutations'], '--seed', c['seed']]
            yield f"case {c['case']} ({c['kind']})", args + [name], None
    sun = 'sunspots.csv'
    for fmt in ['csv', 'json', 'table']:
        yield f'sunspots {fmt}', ['-f', fmt, '-m', '5', '-s', '1.5,0.75', '-p', '199', '--seed', '7', sun], None
    yield 'sunspots pairs', ['-f', 'csv', '-c', '2', '-m', '6', '--eps-pairs', '0.5', '-t', '3', sun], None
    yield 'sunspots range', ['-f', 'csv', '-m', '4', '--eps-range', '0.2,0.4', sun], None
    with open(os.path.join(tree, 'examples', sun), 'rb') as f:
        yield 'standard input, CR LF', ['-f', 'csv', '-m', '3', '-'], f.read().replace(b'\n', b'\r\n')
    yield 'no file', ['nofile.csv'], None
    yield 'a word among the numbers', ['-'], b'1\n2\nthree\n4\n'
    yield 'a missing value', ['-'], b'x\n1.5\n\n3\n'
    yield 'an unknown option', ['--frobnicate', sun], None
    yield 'a dimension too large', ['-m', '99', sun], None
    yield 'help', ['--help'], None


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        os.chdir(work)
        with open(os.path.join(tree, 'examples', 'sunspots.csv'), 'rb') as f, open('sunspots.csv', 'wb') as g:
            g.write(f.read())
        subprocess.run(foreign + ['--version'], capture_output=True)  # an emulator's first start sets up
        n = 0
        for name, args, stdin in runs():
            mine = subprocess.run([host] + args, input=stdin or b'', capture_output=True)
            theirs = subprocess.run(foreign + args, input=stdin or b'', capture_output=True)
            n += 1
            for what, a, b in [('output', mine.stdout, theirs.stdout), ('messages', mine.stderr, theirs.stderr),
                               ('status', mine.returncode, theirs.returncode)]:
                if a != b:
                    failures += 1
                    print(f'FAIL {name}: the {what} differ:\n  here:  {a[:300]!r}\n  there: {b[:300]!r}')
    print(f'{n} runs, {failures} differences')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
