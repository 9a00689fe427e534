/* The page against the program: link runs in headless Chromium, served
 * with and without the isolation headers (threads and one thread), give
 * the report of the program's -f json, bit for bit but for the p-values
 * (within 2 units in the last place: the WebAssembly library's erfc is not
 * glibc's); a missing value gives the program's message; Stop ends a long
 * permutation run and the page runs again after it; opened from file://,
 * the page runs a pasted series on one thread.
 *
 *   node pagetest.mjs PAGEDIR PROGRAM SUNSPOTS CHROMIUM */
import {execFileSync, spawn} from 'node:child_process';
import {cpSync, mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';
import {Browser} from './cdp.mjs';

const [pagedir, program, sunspots, chromium] = process.argv.slice(2);
const here = dirname(fileURLToPath(import.meta.url));
const site = mkdtempSync(join(tmpdir(), 'velmora-site-'));
cpSync(pagedir, site, {recursive: true});
cpSync(sunspots, join(site, 'sunspots.csv'));

/* A seeded series: an AR(1) of uniform noise with a threshold, from a
 * 64-bit linear congruential generator, written with 17 digits. */
function seeded(n, seed) {
    let s = BigInt(seed), x = 0;
    const out = ['value'];
    for (let i = 0; i < n; i++) {
        s = (s * 6364136223846793005n + 1442695040888963407n) & 0xffffffffffffffffn;
        const u = Number(s >> 11n) / 2 ** 53 - 0.5;
        x = (x > 0 ? 0.6 : -0.3) * x + u;
        out.push(x.toPrecision(17));
    }
    return out.join('\n') + '\n';
}
writeFileSync(join(site, 'seeded.csv'), seeded(2500, 20261224));
writeFileSync(join(site, 'missing.csv'), 'x\n1.5\n2.25\n#N/A\n3\n');
writeFileSync(join(site, '100%.csv'), seeded(300, 5));
writeFileSync(join(site, 'two.csv'), 'a b\n1 2\n3 4\n');
writeFileSync(join(site, 'zeros.bin'), Buffer.alloc(1 << 24));

let failures = 0;
function check(ok, what) {
    if (!ok) {
        failures++;
        console.log('FAIL ' + what);
    }
}

/* The links of the comparison and the program's options for each. */
const cases = [
    {file: 'sunspots.csv', q: {column: 'SUNACTIVITY', max_dim: 5, eps_sd: '1.5,0.75', permutations: 199, seed: 7}},
    {file: 'sunspots.csv', q: {column: '2', max_dim: 6, eps_pairs: '0.5'}},
    {file: 'seeded.csv', q: {max_dim: 8, eps_sd: '1', permutations: 49, seed: 3}},
    {file: 'seeded.csv', q: {column: 'value', max_dim: 4, eps_pairs: '0.25,0.6', permutations: 29}},
];
const flags = {column: '--column', max_dim: '--max-dim', eps: '--eps', eps_sd: '--eps-sd', eps_pairs: '--eps-pairs',
               eps_range: '--eps-range', permutations: '--permutations', seed: '--seed'};

function native(file, q) {
    const args = ['-f', 'json'];
    for (const k in q)
        args.push(flags[k], String(q[k]));
    return execFileSync(program, [...args, file], {cwd: site, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe']});
}

function compare(mine, theirs, what) {
    const a = JSON.parse(mine), b = JSON.parse(theirs);
    check(a.n === b.n && a.max_dim === b.max_dim && a.points === b.points, what + ': n, max_dim, points');
    check(a.results.length === b.results.length, what + ': rows');
    a.results.forEach((row, i) => {
        for (const k in b.results[i])
            check(Object.is(row[k], b.results[i][k]), what + ': row ' + i + ' ' + k + ' ' + row[k] + ' vs ' +
                  b.results[i][k]);
        check(Object.keys(row).join() === Object.keys(b.results[i]).join(), what + ': the fields of row ' + i);
    });
    /* the text too: the shortest decimals are written alike */
    check(mine === theirs, what + ': the json text');
}

function link(file, q) {
    return 'index.html?url=' + encodeURIComponent(file) + '&' +
           Object.entries(q).map(([k, v]) => k + '=' + encodeURIComponent(v)).join('&');
}

const REPORT = "document.getElementById('report').textContent";
const MESSAGE = "(m => !m.hidden && m.textContent)(document.getElementById('message'))";

function serve(isolated) {
    const args = [join(here, 'serve.py'), '--port', '0', site];
    if (!isolated)
        args.push('--one-thread');
    const proc = spawn('python3', args, {stdio: ['ignore', 'pipe', 'inherit']});
    return new Promise((ok, fail) => {
        proc.stdout.once('data', d => ok({proc, base: String(d).trim()}));
        proc.once('exit', code => fail(new Error('serve.py ended with ' + code)));
    });
}

async function mode(browser, isolated) {
    const name = isolated ? 'threads' : 'one thread';
    const {proc, base} = await serve(isolated);
    try {
        for (const c of cases) {
            const tab = await browser.open(base + link(c.file, c.q));
            const what = name + ' ' + c.file + ' ' + JSON.stringify(c.q);
            const mine = await tab.until(REPORT + ' || ' + MESSAGE);
            const threaded = await tab.eval("document.getElementById('mode').textContent");
            check(threaded.startsWith(isolated ? 'Runs with up to' : 'Runs on one thread'), what + ': ' + threaded);
            compare(mine, native(c.file, c.q), what);
            console.log('ok   ' + what);
        }

        const tab = await browser.open(base + link('missing.csv', {}));
        const message = await tab.until(MESSAGE + ' || ' + REPORT);
        let theirs = '';
        try {
            native('missing.csv', {});
        } catch (e) {
            theirs = String(e.stderr).trim().replace(/^velmora: /, '');
        }
        check(message === theirs && theirs !== '', name + ' missing value: "' + message + '" vs "' + theirs + '"');
        check(await tab.eval(REPORT) === '', name + ' missing value: no report');
        console.log('ok   ' + name + ' missing value: ' + message);

        /* hostile links and files: the message each gives, under the link's
         * own names and with the file's */
        const links = [
            ['a parameter misspelt', 'index.html?url=sunspots.csv&column=2&eps-sd=1', m => m.startsWith("unknown parameter 'eps-sd'")],
            ['a parameter twice', 'index.html?url=sunspots.csv&column=2&eps_sd=1&eps_sd=2',
             m => m === 'eps_sd is given 2 times; a link gives each parameter once'],
            ['two columns', link('two.csv', {}), m => m === 'two.csv:1: 2 columns (a, b); choose one with column'],
            ['NUL bytes', link('zeros.bin', {}), m => m === 'zeros.bin:1: a NUL byte: this is not a text file'],
            ['a folder', 'index.html?url=' + encodeURIComponent('no/'), m => m.startsWith('cannot load no/: 404')],
        ];
        for (const [what, address, fine] of links) {
            const tab = await browser.open(base + address);
            const said = await tab.until(MESSAGE + ' || ' + REPORT);
            check(fine(said), name + ' ' + what + ': ' + said);
        }
        const percent = await browser.open(base + link('100%.csv', {max_dim: 3}));
        await percent.until(REPORT + ' || ' + MESSAGE);
        const title = await percent.eval("document.getElementById('table').textContent.split('\\n')[0]");
        check(title.startsWith('BDS test of 100%.csv, column value: n = 300'), name + ' a file whose name has %: ' + title);
        console.log('ok   ' + name + ' hostile links and files');

        const long = await browser.open(base + link('seeded.csv', {max_dim: 10, permutations: 10000000}));
        await long.until("/^[1-9][0-9]* of /.test(document.getElementById('status').textContent)");
        const at = Date.now();
        await long.eval("document.getElementById('stop').click()");
        const stopped = await long.until(MESSAGE, 10000);
        check(/^Stopped/.test(stopped), name + ' stop: ' + stopped);
        console.log('ok   ' + name + ' Stop ended the run in ' + (Date.now() - at) + ' ms');
        /* and the page runs again */
        await long.eval("document.getElementById('series').value = '1\\n2\\n4\\n3\\n5\\n7\\n6\\n8\\n';" +
                        "document.getElementById('series').dispatchEvent(new Event('input'));" +
                        "document.getElementById('max_dim').value = '2';" +
                        "document.getElementById('permutations').value = '0';" +
                        "document.getElementById('run').click()");
        const again = JSON.parse(await long.until(REPORT));
        check(again.n === 8 && again.results.length === 1, name + ' a run after Stop');
    } finally {
        proc.kill();
    }
}

/* From file://: one thread, the series pasted. */
async function fromfile(browser) {
    const tab = await browser.open('file://' + join(site, 'index.html'));
    await tab.until("document.getElementById('mode').textContent");
    const text = seeded(2500, 20261224);
    await tab.eval("document.getElementById('series').value = " + JSON.stringify(text) + ';' +
                   "document.getElementById('max_dim').value = '6';" +
                   "document.getElementById('kind').value = '3';" +
                   "document.getElementById('radii').value = '0.2,0.4';" +
                   "document.getElementById('run').click()");
    const mine = await tab.until(REPORT + ' || ' + MESSAGE);
    compare(mine, native('seeded.csv', {max_dim: 6, eps_range: '0.2,0.4'}), 'file://');
    console.log('ok   file:// pasted series');
}

const browser = new Browser(chromium);
try {
    await mode(browser, true);
    await mode(browser, false);
    await fromfile(browser);
} catch (e) {
    failures++;
    console.log('FAIL ' + e.message);
} finally {
    await browser.close();
    rmSync(site, {recursive: true, force: true});
}
console.log(failures ? failures + ' failures' : 'the page gives the program\'s numbers');
process.exit(failures ? 1 : 0);
