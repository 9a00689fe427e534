/* The page: reads what the user gives (pasted numbers, a dropped file, or
 * a link's parameters), hands it to the worker that runs the core, and
 * shows the program's table, a plot of W against m and the report as csv
 * or json.  Every rule and message is the core's: this script only moves
 * text and shows results. */
'use strict';

const $ = id => document.getElementById(id);
/* the radius arguments by the core's kind numbers; these and the form's
 * defaults in index.html are the core's, which a test holds them to */
const KINDS = ['eps', 'eps_sd', 'eps_pairs', 'eps_range'];
const SVGNS = 'http://www.w3.org/2000/svg';

/* the worker, what it said when ready (null until then), a request that
 * waits for it, the run going on, the file taken, the last result */
let worker = null, ready = null, pending = null, running = false, dropped = null, last = null, poll = 0;

/* The worker: the threaded one on a cross-origin-isolated page; on a page
 * opened from file://, one made from the scripts loaded here, since such a
 * page can fetch nothing. */
function startworker() {
    ready = null;
    if (location.protocol === 'file:') {
        const src = 'const VELMORA_TEXTS = ' + JSON.stringify(VELMORA_TEXTS) + ';\n' +
                    'const VELMORA_OUTCOMES = ' + JSON.stringify(VELMORA_OUTCOMES) + ';\n' +
                    /* the module's factory, and the one name it takes from the
                     * script around it: that script's address, which a blob has not */
                    'var _scriptDir = undefined;\n' +
                    'const VelmoraOne = ' + VelmoraOne.toString() + ';\n' +
                    '(' + velmoraWorker.toString() + ')(self, VelmoraOne, false, "");\n';
        worker = new Worker(URL.createObjectURL(new Blob([src], {type: 'text/javascript'})));
    } else {
        worker = new Worker('worker.js');
    }
    worker.onmessage = e => received(e.data);
    worker.onerror = e => failed('The page could not start its worker: ' + (e.message || 'an error'));
}

function received(d) {
    if (d.ready) {
        ready = d.ready;
        $('mode').textContent = ready.threaded
            ? 'Runs with up to ' + ready.threads + ' threads (this page is cross-origin isolated).'
            : 'Runs on one thread (threads need a page served with the headers Cross-Origin-Opener-Policy: ' +
              'same-origin and Cross-Origin-Embedder-Policy: require-corp).';
        if (pending) {
            const q = pending;
            pending = null;
            send(q);
        }
    } else if (d.progress) {
        progress(d.progress.done, d.progress.total);
    } else if (d.result) {
        finished(d.result);
    } else if (d.failed) {
        failed('The page could not load its module: ' + d.failed);
    }
}

function send(q) {
    if (!ready) {
        pending = q;
        return;
    }
    if (ready.memory) {
        const shared = new Int32Array(ready.memory);
        Atomics.store(shared, ready.stop >> 2, 0);
        poll = setInterval(() => progress(Atomics.load(shared, ready.done >> 2),
                                          Atomics.load(shared, ready.total >> 2)), 100);
    }
    worker.postMessage(q, [q.series.buffer]);
}

function progress(done, total) {
    if (!running || !total)
        return;
    const bar = $('progress');
    bar.hidden = false;
    bar.max = total;
    bar.value = done;
    $('status').textContent = done + ' of ' + total + ' test calls';
}

function busy(on) {
    running = on;
    $('run').disabled = on;
    $('stop').disabled = !on;
    $('progress').hidden = true;
    $('progress').value = 0;
    if (!on && poll) {
        clearInterval(poll);
        poll = 0;
    }
}

function say(text) {
    $('message').textContent = text;
    $('message').hidden = !text;
}

function failed(text) {
    busy(false);
    $('status').textContent = '';
    say(text);
}

/* What the form holds, for the worker; the series as bytes, as a file's. */
function request(bytes, source) {
    const kind = Number($('kind').value);
    return {series: bytes, source, column: $('column').value, max_dim: $('max_dim').value, kind,
            radii: $('radii').value, permutations: $('permutations').value, seed: $('seed').value};
}

function start(bytes, source) {
    say('');
    $('results').hidden = true;
    $('report').textContent = '';
    busy(true);
    $('status').textContent = 'running';
    last = {started: performance.now()};
    send(request(bytes, source));
}

function finished(r) {
    busy(false);
    const seconds = ((performance.now() - last.started) / 1000).toFixed(2);
    if (r.outcome === 'done') {
        $('status').textContent = 'done in ' + seconds + ' s';
        show(r);
    } else if (r.outcome === 'stopped') {
        $('status').textContent = 'stopped';
        say('Stopped: the run ended before it was done, and there is no result.');
    } else if (r.outcome === 'nomemory') {
        $('status').textContent = '';
        say('Out of memory: ' + (r.message || 'this run needs more memory than the page can have') +
            '. The page is ready for another run.');
    } else {
        $('status').textContent = '';
        say(r.message);
    }
}

function show(r) {
    last = r;
    $('table').textContent = r.table;
    $('notes').textContent = r.notes;
    $('notes').hidden = !r.notes;
    $('report').textContent = r.json;
    $('results').hidden = false;
    plot(JSON.parse(r.json));
}

/* The plot: W(m) against m, a line for each radius, over the band of
 * +-1.96. */
function el(name, attrs, text) {
    const e = document.createElementNS(SVGNS, name);
    for (const k in attrs)
        e.setAttribute(k, attrs[k]);
    if (text !== undefined)
        e.textContent = text;
    return e;
}

function ticks(lo, hi, count) {
    const raw = (hi - lo) / count, mag = Math.pow(10, Math.floor(Math.log10(raw)));
    const step = [1, 2, 2.5, 5, 10].map(f => f * mag).find(s => s >= raw);
    const out = [];
    for (let v = Math.ceil(lo / step) * step; v <= hi + step * 1e-9; v += step)
        out.push(Math.abs(v) < step * 1e-9 ? 0 : v);
    return out;
}

const COLOURS = ['#1f5fa8', '#c0392b', '#2e8b57', '#8e44ad', '#d35400', '#16a085', '#7f8c8d', '#b7950b'];

/* How a line of the legend names its radius. */
function radiuslabel(row) {
    const e = 'eps = ' + (+row.eps.toPrecision(4));
    if (row.eps_sd !== null)
        return e + ' (' + row.eps_sd + ' sd)';
    if (row.eps_pairs !== null)
        return e + ' (share ' + row.eps_pairs + ' of pairs)';
    if (row.eps_range !== null)
        return e + ' (' + row.eps_range + ' of range)';
    return e;
}

function plot(report) {
    const svg = $('plot');
    svg.replaceChildren();
    const lines = new Map();
    for (const row of report.results) {
        const key = String(row.eps);
        if (!lines.has(key))
            lines.set(key, {row, points: []});
        if (row.stat !== null)
            lines.get(key).points.push([row.m, row.stat]);
    }
    /* drawn at the size it is shown, so that the text keeps its size on a
     * narrow window; the legend below the axis, a row for each radius */
    const W = Math.max(300, Math.min(760, svg.parentNode.clientWidth || 640));
    const L = 52, R = 12, T = 12, B = 44, plotH = Math.round(Math.min(300, W * 0.55));
    const H = T + plotH + B + 20 * lines.size;
    svg.setAttribute('viewBox', '0 0 ' + W + ' ' + H);
    svg.setAttribute('width', W);
    svg.setAttribute('height', H);
    const ws = [].concat(...[...lines.values()].map(l => l.points.map(p => p[1])));
    let lo = Math.min(-2.5, ...ws), hi = Math.max(2.5, ...ws);
    const pad = (hi - lo) * 0.05;
    lo -= pad;
    hi += pad;
    const M = report.max_dim, bottom = T + plotH;
    const x = m => L + (M === 2 ? 0.5 : (m - 2) / (M - 2)) * (W - L - R);
    const y = v => T + (hi - v) / (hi - lo) * plotH;
    svg.append(el('rect', {class: 'band', x: L, y: y(1.96), width: W - L - R, height: y(-1.96) - y(1.96)}));
    for (const v of [1.96, -1.96])
        svg.append(el('line', {class: 'bandedge', x1: L, x2: W - R, y1: y(v), y2: y(v)}));
    for (const v of ticks(lo, hi, 6)) {
        svg.append(el('line', {class: v === 0 ? 'zero' : 'grid', x1: L, x2: W - R, y1: y(v), y2: y(v)}));
        svg.append(el('text', {x: L - 6, y: y(v) + 4, 'text-anchor': 'end'}, String(+v.toPrecision(6))));
    }
    for (let m = 2; m <= M; m++)
        svg.append(el('text', {x: x(m), y: bottom + 18, 'text-anchor': 'middle'}, String(m)));
    svg.append(el('line', {class: 'axis', x1: L, x2: W - R, y1: bottom, y2: bottom}));
    svg.append(el('line', {class: 'axis', x1: L, x2: L, y1: T, y2: bottom}));
    svg.append(el('text', {x: (L + W - R) / 2, y: bottom + 36, 'text-anchor': 'middle'}, 'm'));
    svg.append(el('text', {x: 14, y: T + plotH / 2, 'text-anchor': 'middle',
                           transform: 'rotate(-90 14 ' + (T + plotH / 2) + ')'}, 'W(m)'));
    let i = 0;
    for (const line of lines.values()) {
        const colour = COLOURS[i % COLOURS.length];
        const d = line.points.map((p, k) => (k ? 'L' : 'M') + x(p[0]).toFixed(1) + ' ' + y(p[1]).toFixed(1));
        if (d.length)
            svg.append(el('path', {d: d.join(' '), fill: 'none', stroke: colour, 'stroke-width': 2}));
        for (const p of line.points)
            svg.append(el('circle', {cx: x(p[0]), cy: y(p[1]), r: 3.5, fill: colour}));
        const ly = bottom + B + 20 * i + 8;
        svg.append(el('line', {x1: L, x2: L + 22, y1: ly, y2: ly, stroke: colour, 'stroke-width': 2}));
        svg.append(el('text', {x: L + 30, y: ly + 4}, radiuslabel(line.row)));
        i++;
    }
    plotted = report;
}

let plotted = null;
window.addEventListener('resize', () => { if (plotted) plot(plotted); });

/* Copying the report. */
async function copy(text, what) {
    try {
        await navigator.clipboard.writeText(text);
    } catch (e) {
        const t = document.createElement('textarea');
        t.value = text;
        document.body.append(t);
        t.select();
        document.execCommand('copy');
        t.remove();
    }
    $('copied').textContent = what + ' copied';
    setTimeout(() => { $('copied').textContent = ''; }, 2000);
}

/* The core's longest line of a series file (velmora._core.MAX_LINE, which
 * a test holds this to). */
const MAXLINE = 1048576;

/* The bytes of a stream, read a piece at a time up to the first NUL byte
 * or line longer than MAXLINE, where the core's reader refuses the text
 * (and says why, with the line): nothing after them is read. */
async function readbounded(stream) {
    const reader = stream.getReader(), parts = [];
    let size = 0, line = 0, stop = false;
    while (!stop) {
        const {done, value} = await reader.read();
        if (done)
            break;
        parts.push(value);
        size += value.length;
        for (let i = 0; i < value.length && !stop; i++) {
            const b = value[i];
            if (b === 10 || b === 13)
                line = 0;
            else
                stop = b === 0 || ++line > MAXLINE;
        }
    }
    if (stop)
        reader.cancel().catch(() => {});
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const p of parts) {
        bytes.set(p, at);
        at += p.length;
    }
    return bytes;
}

/* The input: a dropped or chosen file, else the pasted text. */
function takefile(f) {
    if (!f)
        return;
    readbounded(f.stream()).then(bytes => {
        dropped = {bytes, name: f.name};
        $('filename').textContent = f.name + ' (' + f.size + ' bytes)';
        $('series').value = '';
    }, () => say('Cannot read ' + f.name));
}

function runform(e) {
    e.preventDefault();
    if (running)
        return;
    if (dropped)
        start(dropped.bytes.slice(), dropped.name);
    else
        start(new TextEncoder().encode($('series').value), '<pasted>');
}

function stop() {
    if (!running)
        return;
    if (ready && ready.memory) {
        Atomics.store(new Int32Array(ready.memory), ready.stop >> 2, 1);
        $('status').textContent = 'stopping';
        return;
    }
    /* one thread: the worker is busy in the run and reads no message, so
     * it is ended and a new one started */
    worker.terminate();
    finished({outcome: 'stopped'});
    startworker();
}

/* A link's test: ?url=FILE&column=...&max_dim=...&eps_sd=... */
function linkrun() {
    const p = new URLSearchParams(location.search);
    if (!p.has('url'))
        return;
    const known = ['url', 'column', 'max_dim', 'permutations', 'seed', ...KINDS];
    const unknown = [...p.keys()].find(k => !known.includes(k));
    if (unknown !== undefined)
        return say("unknown parameter '" + unknown + "' (the page takes " + known.join(', ') + ')');
    const twice = [...p.keys()].find(k => p.getAll(k).length > 1);
    if (twice !== undefined)
        return say(twice + ' is given ' + p.getAll(twice).length + ' times; a link gives each parameter once');
    const given = KINDS.filter(k => p.has(k));
    if (given.length > 1)
        return say(given[0] + ' and ' + given[1] + ' do not go together');
    for (const k of ['column', 'max_dim', 'permutations', 'seed'])
        if (p.has(k))
            $(k).value = p.get(k);
    if (given.length) {
        $('kind').value = String(KINDS.indexOf(given[0]));
        $('radii').value = p.get(given[0]);
    }
    let url;
    try {
        url = new URL(p.get('url'), location.href);
    } catch (e) {
        return say('url ' + p.get('url') + ' is not a link to a file');
    }
    if (url.origin !== location.origin || location.protocol === 'file:')
        return say('url must name a file on the site that serves this page, not ' + p.get('url'));
    /* the file's name as messages show it: its last part, decoded where it
     * can be (a lone % stays as it is), else the link as given */
    const last = url.pathname.replace(/.*\//, '');
    let name = last;
    try {
        name = decodeURIComponent(last);
    } catch (e) {
    }
    name = name || p.get('url');
    $('status').textContent = 'loading ' + name;
    fetch(url).then(r => {
        if (!r.ok)
            throw new Error(r.status + ' ' + r.statusText);
        return readbounded(r.body);
    }).then(bytes => {
        dropped = {bytes, name};
        $('filename').textContent = name + ' (' + bytes.length + ' bytes)';
        start(dropped.bytes.slice(), name);
    }, err => failed('cannot load ' + name + ': ' + err.message));
}

function setup() {
    $('form').addEventListener('submit', runform);
    $('stop').addEventListener('click', stop);
    $('copycsv').addEventListener('click', () => copy(last.csv, 'csv'));
    $('copyjson').addEventListener('click', () => copy(last.json, 'json'));
    $('file').addEventListener('change', e => takefile(e.target.files[0]));
    $('series').addEventListener('input', () => { dropped = null; $('filename').textContent = ''; });
    const drop = $('drop');
    for (const ev of ['dragenter', 'dragover'])
        drop.addEventListener(ev, e => { e.preventDefault(); drop.classList.add('over'); });
    for (const ev of ['dragleave', 'drop'])
        drop.addEventListener(ev, e => { e.preventDefault(); drop.classList.remove('over'); });
    drop.addEventListener('drop', e => takefile(e.dataTransfer.files[0]));
    startworker();
    linkrun();
}

/* From file:// the module and the worker's code come in as scripts of the
 * page (a file:// page can fetch nothing, nor start a worker from a file). */
function load(src) {
    return new Promise((ok, fail) => {
        const s = document.createElement('script');
        s.src = src;
        s.onload = ok;
        s.onerror = () => fail(new Error('cannot load ' + src));
        document.head.append(s);
    });
}

if (location.protocol === 'file:')
    Promise.all([load('velmora.js'), load('worker.js')]).then(setup, e => say(e.message));
else
    setup();
