/* The page's Web Worker: the module's code runs here, off the page's own
 * thread, so that the page stays responsive during a run.  On a
 * cross-origin-isolated page it runs the threaded build and shares its
 * memory with the page (the stop flag and the count of test calls done);
 * otherwise the one-thread build, which posts its progress.  On a page
 * opened from file:// the page makes this worker from the scripts it
 * loaded itself (velmoraWorker and VelmoraOne), since no file can be
 * fetched there. */
'use strict';

/* The texts of a run, in the order velmora_text numbers them. */
const VELMORA_TEXTS = ['json', 'csv', 'table', 'notes', 'message'];
const VELMORA_OUTCOMES = ['done', 'refused', 'stopped', 'nomemory'];

function velmoraWorker(scope, factory, threaded, base) {
    let mod = null, handle = 0, waiting = [], last = 0;
    scope.velmoraProgress = (done, total) => {
        const now = Date.now();
        if (now - last >= 50 || done === total) {
            last = now;
            scope.postMessage({progress: {done, total}});
        }
    };
    const options = threaded ? {mainScriptUrlOrBlob: base + 'velmora-threads.js', locateFile: f => base + f} : {};

    const text = s => new TextEncoder().encode(String(s));

    function copy(bytes) {
        const at = mod._malloc(bytes.length + 1);
        if (!at)
            return 0;
        mod.HEAPU8.set(bytes, at);
        mod.HEAPU8[at + bytes.length] = 0;
        return at;
    }

    function run(q) {
        const strings = [q.series, text(q.source), text(q.column), text(q.max_dim), text(q.radii),
                         text(q.permutations), text(q.seed)];
        const at = strings.map(copy);
        let result;
        if (at.some(a => !a)) {
            result = {outcome: 'nomemory'};
        } else {
            const threads = threaded ? (navigator.hardwareConcurrency || 1) : 1;
            const k = mod._velmora_run(handle, at[0], q.series.length, at[1], at[2], at[3], q.kind, at[4], at[5],
                                       at[6], threads);
            result = {outcome: VELMORA_OUTCOMES[k], threads};
            VELMORA_TEXTS.forEach((name, i) => { result[name] = mod.UTF8ToString(mod._velmora_text(handle, i)); });
        }
        at.forEach(a => { if (a) mod._free(a); });
        scope.postMessage({result});
    }

    scope.onmessage = e => {
        if (mod)
            run(e.data);
        else
            waiting.push(e.data);
    };
    factory(options).then(m => {
        mod = m;
        handle = m._velmora_new();
        scope.postMessage({ready: {
            threaded,
            threads: threaded ? (navigator.hardwareConcurrency || 1) : 1,
            memory: threaded ? m.HEAP32.buffer : null,
            stop: m._velmora_stopflag(handle),
            done: m._velmora_donecount(handle),
            total: m._velmora_totalcount(handle),
        }});
        waiting.forEach(run);
        waiting = [];
    }, err => scope.postMessage({failed: String(err)}));
}

/* Started as a worker of its own (not loaded by the page, not in a blob). */
if (typeof document === 'undefined' && typeof importScripts === 'function' && typeof VelmoraOne === 'undefined') {
    const base = self.location.href.replace(/[^/]*$/, '');
    if (self.crossOriginIsolated) {
        importScripts(base + 'velmora-threads.js');
        velmoraWorker(self, VelmoraThreads, true, base);
    } else {
        importScripts(base + 'velmora.js');
        velmoraWorker(self, VelmoraOne, false, base);
    }
}
